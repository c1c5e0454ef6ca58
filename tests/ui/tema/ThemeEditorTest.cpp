// SPDX-License-Identifier: AGPL-3.0-or-later
// The theme editor: layout, live colours, saving, cancelling, the swatches and their picker.
#include "support/TemaTestSupport.h"

#include "ui/BoldFont.h"

#include <csignal>
#include <sys/resource.h>

using namespace tematest;
using tema::Editor;

namespace
{
// Swatch places relative to the panel's corner, indexed by role number. Roles 0 to 3 run down the
// column at x 20 and roles 4 to 7 down the one at x 230, 36 pixels apart.
const juce::Rectangle<int> swatchAreas[] = { { 20, 50, 44, 26 }, { 20, 86, 44, 26 }, { 20, 122, 44, 26 }, { 20, 158, 44, 26 }, { 230, 50, 44, 26 }, { 230, 86, 44, 26 }, { 230, 122, 44, 26 }, { 230, 158, 44, 26 } };

/** A theme editor as the main editor holds it: owned through a pointer, with onClose
    destroying it, as the main editor's close action does. */
class ThemeEditor : public TemaTest
{
protected:
    // Replaces an editor that is still open, without calling its onClose. The two counters are not
    // reset, so they add up over the editors of one test.
    void open (int width = Editor::panelWidth, int height = Editor::panelHeight)
    {
        editor = std::make_unique<Editor> (UserSettings::instance());
        // The callbacks are set after construction, so nothing the constructor does is counted as
        // a change.
        editor->onChange = [this]
        { ++changes; };
        // The count comes before the reset, because the reset destroys the editor that holds this
        // callback. After save() or cancel() has closed the editor, a test may only look at the
        // pointer, not through it.
        editor->onClose = [this]
        {
            ++closes;
            editor.reset();
        };
        editor->setSize (width, height);
    }

    /** Opens the editor inside a window on the desktop, as the call-out box of a swatch needs. */
    void openOnDesktop()
    {
        // As large as the panel at its default size, so the panel fills the window.
        desktopWindow.setBounds (100, 100, 440, 300);
        open();
        desktopWindow.addAndMakeVisible (*editor);
        desktopWindow.addToDesktop (0);
        desktopWindow.setVisible (true);
    }

    // Needs an open editor, since it dereferences the pointer. Take it again after open() or a
    // close, because what it hands out belongs to the editor of that moment.
    EditorTestAccess access() { return EditorTestAccess (*editor); }

    /** All the files in the themes folder, hidden ones included. */
    static juce::StringArray folderContents()
    {
        // Not recursive. Folders are listed as well as files, so a leftover temporary file or a
        // folder with a theme's name shows up in the comparisons.
        juce::StringArray names;

        for (const auto& f : tema::themesFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());

        // Sorted because the order in which a file system lists its entries is not fixed, while
        // the tests compare the joined names.
        names.sort (false);
        return names;
    }

    juce::Component desktopWindow; // before the editor, which leaves it when destroyed
    // Null whenever no editor is open; the tests read that as "closed".
    std::unique_ptr<Editor> editor;
    // Totals for the whole test. A test that runs several cases either expects the sum or sets
    // them back itself.
    int changes = 0, closes = 0;
};

/** Sets every role of the open editor to the test palette's colours. */
void paint (Editor& e, const Palette& p = distinctPalette())
{
    // Goes through setRoleColour, the same way in as a picked colour, so the palette in force
    // changes at once and onChange runs once for each role.
    for (int i = 0; i < numColourRoles; ++i)
        e.setRoleColour (i, p.colours[static_cast<size_t> (i)]);
}
} // namespace

//==============================================================================
TEST_F (ThemeEditor, PanelSitsInTheBottomRightCornerAndFollowsTheDrag)
{
    struct Case
    {
        int w, h, dx, dy;
        juce::Rectangle<int> panel;
    };

    // The resting place is the free room less a margin of 10: 800 - 440 - 10 = 350 and 600 - 300 -
    // 10 = 290. A drag may use up that margin, to 360 and 300, but the panel never leaves the
    // editor. With less than 10 to spare it sits at 0, and in a smaller editor it shrinks to the
    // editor's size.
    for (const auto& c : { Case { 440, 300, 0, 0, { 0, 0, 440, 300 } },
                           Case { 440, 300, -50, -40, { 0, 0, 440, 300 } }, // the theme window: nothing moves
                           Case { 440, 300, 50, 40, { 0, 0, 440, 300 } },
                           Case { 800, 600, 0, 0, { 350, 290, 440, 300 } }, // 10 in from right and bottom
                           Case { 800, 600, -100, -50, { 250, 240, 440, 300 } },
                           Case { 800, 600, -1000, -1000, { 0, 0, 440, 300 } },
                           Case { 800, 600, 500, 500, { 360, 300, 440, 300 } }, // kept inside
                           Case { 460, 320, 0, 0, { 10, 10, 440, 300 } },
                           Case { 450, 310, 0, 0, { 0, 0, 440, 300 } },
                           Case { 300, 200, 0, 0, { 0, 0, 300, 200 } }, // smaller than the panel
                           Case { 0, 0, 0, 0, { 0, 0, 0, 0 } } })
    {
        EXPECT_EQ (Editor::panelBounds (c.w, c.h, { c.dx, c.dy }), c.panel)
            << c.w << "x" << c.h << " shift " << c.dx << "," << c.dy;
    }
}

TEST_F (ThemeEditor, SwatchesFieldAndButtonsAreLaidOutOnThePanel)
{
    // The offsets are the panel's corner in the two sizes opened below: 0, 0 when the editor is
    // just the panel, and 350, 290 in an editor of 800 by 600.
    for (const auto offset : { juce::Point<int> (0, 0), juce::Point<int> (350, 290) })
    {
        open (offset.isOrigin() ? 440 : 800, offset.isOrigin() ? 300 : 600);
        auto a = access();

        for (int i = 0; i < numColourRoles; ++i)
            EXPECT_EQ (a.swatch (i).getBounds(), swatchAreas[i] + offset) << "swatch " << i;

        // The expected places are panel coordinates plus the offset, so in the large editor the
        // name field is at 450, 496.
        EXPECT_EQ (a.nameField().getBounds(), juce::Rectangle<int> (100, 206, 320, 24) + offset);
        EXPECT_EQ (a.folderButton().getBounds(), juce::Rectangle<int> (156, 256, 84, 26) + offset);
        EXPECT_EQ (a.cancelButton().getBounds(), juce::Rectangle<int> (246, 256, 84, 26) + offset);
        EXPECT_EQ (a.saveButton().getBounds(), juce::Rectangle<int> (336, 256, 84, 26) + offset);

        // Children in this order: the eight swatches, the field, SAVE, CANCEL, FOLDER.
        ASSERT_EQ (editor->getNumChildComponents(), 12);
        // The child order differs from the order on screen, where FOLDER is leftmost and SAVE
        // rightmost.
        EXPECT_EQ (editor->getChildComponent (8), &a.nameField());
        EXPECT_EQ (editor->getChildComponent (9), &a.saveButton());
        EXPECT_EQ (editor->getChildComponent (10), &a.cancelButton());
        EXPECT_EQ (editor->getChildComponent (11), &a.folderButton());

        for (auto* child : editor->getChildren())
            EXPECT_TRUE (child->isVisible());
    }

    // Clicks outside the panel go through to whatever lies behind.
    EXPECT_TRUE (editor->hitTest (350, 290));
    // The panel covers x 350 to 789 and y 290 to 589. This is its last pixel, and the points that
    // must fail lie just outside the left, top and right edges.
    EXPECT_TRUE (editor->hitTest (789, 589));
    EXPECT_FALSE (editor->hitTest (349, 400));
    EXPECT_FALSE (editor->hitTest (500, 289));
    EXPECT_FALSE (editor->hitTest (790, 400));
}

TEST_F (ThemeEditor, DraggingMovesThePanelOnlyWhereThereIsRoom)
{
    open (800, 600);
    // The drag ends 100.4 left of and 50.4 above the press, which is kept as whole pixels. Only
    // the distance from the press counts; the stop at 380, 290 adds nothing.
    pressDragRelease (*editor, { 400.0f, 300.0f }, { { 380.0f, 290.0f }, { 299.6f, 249.6f } }, leftButton, leftButton);
    EXPECT_EQ (access().dragShift(), juce::Point<int> (-100, -50));
    // The panel's corner moves from 350, 290 to 250, 240, and everything on it moves along.
    EXPECT_EQ (access().swatch (0).getBounds(), swatchAreas[0] + juce::Point<int> (250, 240));

    // A second drag starts from where the first one left the panel.
    pressDragRelease (*editor, { 300.0f, 300.0f }, { { 310.0f, 320.0f } }, leftButton, leftButton);
    // The new movement of 10, 20 is added to the stored shift: -100 + 10 = -90 and -50 + 20 = -30.
    EXPECT_EQ (access().dragShift(), juce::Point<int> (-90, -30));
    EXPECT_EQ (access().swatch (0).getBounds(), swatchAreas[0] + juce::Point<int> (260, 260));

    // The shift itself is not limited, only the panel.
    pressDragRelease (*editor, { 300.0f, 300.0f }, { { -700.0f, -700.0f } }, leftButton, leftButton);
    // Another -1000 each way gives -90 - 1000 = -1090 and -30 - 1000 = -1030, while the panel
    // stops at 0, 0. The swatch is then at its plain panel position.
    EXPECT_EQ (access().dragShift(), juce::Point<int> (-1090, -1030));
    EXPECT_EQ (access().swatch (0).getBounds(), swatchAreas[0]);

    // In the theme window the editor is as large as the panel, which stays put.
    open();
    pressDragRelease (*editor, { 10.0f, 10.0f }, { { 100.0f, 60.0f } }, leftButton, leftButton);
    EXPECT_EQ (access().swatch (0).getBounds(), swatchAreas[0]);
}

TEST_F (ThemeEditor, StartsFromTheThemeInForce)
{
    // The name inside the file differs from the file name on purpose, to show which of the two the
    // editor displays.
    auto azul = distinctPalette();
    writeTheme ("Azul.frtema", azul, "Otro nombre");

    struct Case
    {
        bool english;
        bool azulInForce;
        const char* name;
        const char* save;
        const char* cancel;
        const char* folder;
    };

    for (const auto& c : { Case { false, false, "Mi tema", "GUARDAR", "CANCELAR", "CARPETA" },
                           Case { true, false, "My theme", "SAVE", "CANCEL", "FOLDER" },
                           Case { false, true, "Azul", "GUARDAR", "CANCELAR", "CARPETA" },
                           Case { true, true, "Azul", "SAVE", "CANCEL", "FOLDER" } })
    {
        SCOPED_TRACE (juce::String (c.english ? "English" : "Spanish") + (c.azulInForce ? ", Azul" : ", Turquesa"));
        // Set before the editor is opened, because the default name and the button captions are
        // taken when it is built.
        setEnglish (c.english);

        if (c.azulInForce)
            ASSERT_TRUE (tema::applyThemeFile (UserSettings::instance(), tema::themesFolder().getChildFile ("Azul.frtema")));
        else
            tema::applyDefaultTheme();

        // The editor must start from the colours in force, which here are either those of the file
        // or the built-in ones.
        const auto expected = c.azulInForce ? azul : tema::turquesa();
        open();
        auto a = access();

        // The file name names the theme, not the name inside the file.
        EXPECT_EQ (a.nameField().getText(), c.name);
        EXPECT_EQ (a.saveButton().getButtonText(), c.save);
        EXPECT_EQ (a.cancelButton().getButtonText(), c.cancel);
        EXPECT_EQ (a.folderButton().getButtonText(), c.folder);
        EXPECT_EQ (a.workingTheme().colours, expected);

        for (int i = 0; i < numColourRoles; ++i)
        {
            // Each swatch holds the colour of the role with its own index; a swapped pair would
            // show here because the test palette's colours are meant to differ.
            EXPECT_EQ (a.swatch (i).swatchColour, expected.colours[static_cast<size_t> (i)]) << i;
            EXPECT_EQ (a.swatch (i).getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        }

        // The SAVE button carries the accent as text in its "colour" property, so the editor has
        // to renew it whenever the accent changes.
        EXPECT_EQ (a.saveButton().getProperties()["colour"].toString(), expected[ColourRole::acento].toString());
    }

    // Turquesa's accent as the property text.
    tema::applyDefaultTheme();
    open();
    EXPECT_EQ (access().saveButton().getProperties()["colour"].toString(), "ff3cc8b4");

    // The name field: bold 13 for typed text, at most 60 characters, any characters.
    auto& field = access().nameField();
    EXPECT_EQ (field.getFont().getHeight(), boldFont (13.0f).getHeight());
    EXPECT_TRUE (field.getFont().isBold());
    field.setText ({});
    // Four characters repeated 20 times make 80, cut to 60. The limit counts characters and not
    // bytes, since the ñ takes two bytes in UTF-8.
    field.insertTextAtCaret (juce::String::repeatedString (utf8 ("\xc3\xb1/:?"), 20));
    EXPECT_EQ (field.getText().length(), 60);
    EXPECT_TRUE (field.getText().startsWith (utf8 ("\xc3\xb1/:?")));

    // Pasted control characters are dropped, and take no room.
    field.setText ({});
    // Three control characters are mixed in: 0x1c, 0x1e and the line break. "Mi tema" is 7
    // characters, which leaves room for 53 of the 70 x's. Had the control characters counted
    // towards the limit, only 50 would fit.
    field.insertTextAtCaret (utf8 ("Mi\x1c tema\x1e\n") + juce::String::repeatedString ("x", 70));
    EXPECT_EQ (field.getText(), "Mi tema" + juce::String::repeatedString ("x", 53));
}

TEST_F (ThemeEditor, LiveColoursChangeThePaletteButNotTheGeneration)
{
    open();
    // Taken after opening and compared after each colour: a live colour changes the palette but
    // does not count as applying a theme.
    const int generation = tema::generation();

    struct Case
    {
        int role;
        // The last value is what the palette must hold afterwards; it is not read for roles out of
        // range.
        juce::uint32 argb, expected;
    };

    auto expected = tema::turquesa();
    int expectedChanges = 0;

    // Roles -1 and 8 lie just outside the valid 0 to 7 and must be ignored without a callback.
    // Role 3 comes twice, so a colour already changed can be changed again.
    for (const auto& c : { Case { 0, 0xff112233u, 0xff112233u }, Case { 3, 0x80ff0000u, 0xffff0000u }, // alpha forced
                           Case { 7, 0x00abcdefu, 0xffabcdefu },
                           Case { -1, 0xff000000u, 0 },
                           Case { 8, 0xff000000u, 0 },
                           Case { 3, 0xff0000ffu, 0xff0000ffu } })
    {
        SCOPED_TRACE (c.role);
        editor->setRoleColour (c.role, juce::Colour (c.argb));

        if (c.role >= 0 && c.role < numColourRoles)
        {
            // The expected palette is carried from case to case, so each check also shows that the
            // roles set earlier have kept their colours.
            expected.colours[static_cast<size_t> (c.role)] = juce::Colour (c.expected);
            ++expectedChanges;
            EXPECT_EQ (access().swatch (c.role).swatchColour, juce::Colour (c.expected));
        }

        EXPECT_EQ (tema::palette(), expected);
        EXPECT_EQ (access().workingTheme().colours, expected);
        EXPECT_EQ (tema::generation(), generation);
        EXPECT_EQ (tema::currentThemeFile(), "");
        EXPECT_EQ (changes, expectedChanges);
        // Checked after each case: the property must follow role 3, the accent, and stay as it is
        // when another role changes.
        EXPECT_EQ (access().saveButton().getProperties()["colour"].toString(), expected[ColourRole::acento].toString());
    }

    EXPECT_EQ (closes, 0);
    EXPECT_FALSE (tema::themesFolder().exists()) << "nothing is written while colours are chosen";
}

//==============================================================================
TEST_F (ThemeEditor, SaveWritesRemembersAppliesAndCloses)
{
    setEnglish (true);
    open();
    paint (*editor);
    // Taken after painting. Live colours do not advance the generation, so the single step
    // expected below belongs to the save alone.
    const int generation = tema::generation();

    // A successful save calls onClose, which destroys the editor before save() returns. Nothing
    // may be read through the pointer from here on.
    EXPECT_TRUE (editor->save());
    EXPECT_EQ (editor, nullptr) << "onClose destroyed the editor";
    EXPECT_EQ (closes, 1);

    const auto file = tema::themesFolder().getChildFile ("My theme.frtema");
    // Read back from the disk, so this covers what was written and not just what is in memory.
    const auto read = tema::readThemeFile (file);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->name, "My theme");
    EXPECT_EQ (read->colours, distinctPalette());

    EXPECT_EQ (storedChoice(), "My theme.frtema");
    EXPECT_EQ (tema::currentThemeFile(), "My theme.frtema");
    EXPECT_EQ (tema::palette(), distinctPalette());
    EXPECT_EQ (tema::generation(), generation + 1) << "saving applies once";
    // Exactly one entry: the file itself, with no temporary file left beside it.
    EXPECT_EQ (folderContents().joinIntoString (" | "), "My theme.frtema");
    // An alert would appear through the message loop, so the loop gets time to run before its
    // absence is checked.
    pumpFor (50);
    EXPECT_EQ (modalAlert(), nullptr);
}

TEST_F (ThemeEditor, SaveUsesTheSanitisedOrDefaultNameAndOverwrites)
{
    struct Case
    {
        const char* typed;
        bool englishAtSave;
        const char* file;
    };

    // Unusable characters are removed, then spaces at the ends and trailing dots, so "  Mi: tema.
    // " becomes "Mi tema". When nothing remains, as with "?*" or "...", the default name is used.
    // Path separators simply vanish: "../../fuera" becomes "....fuera", an ordinary file name.
    // CON, a reserved device name on Windows, gets an underscore in front.
    for (const auto& c : { Case { "  Mi: tema.  ", false, "Mi tema.frtema" },
                           Case { "", false, "Mi tema.frtema" },
                           Case { "", true, "My theme.frtema" },
                           Case { "...", true, "My theme.frtema" },
                           Case { "?*", false, "Mi tema.frtema" },
                           Case { "   ", true, "My theme.frtema" },
                           // Typed names never reach outside the themes folder.
                           Case { "../../fuera", true, "....fuera.frtema" },
                           Case { "..", true, "My theme.frtema" },
                           Case { "/etc/passwd", true, "etcpasswd.frtema" },
                           Case { "C:\\Temas\\x", true, "CTemasx.frtema" },
                           Case { "sub/dir/", true, "subdir.frtema" },
                           Case { "CON", true, "_CON.frtema" },
                           // A leading "~" is part of the name, not a home folder.
                           Case { "~Mi tema", true, "~Mi tema.frtema" } })
    {
        SCOPED_TRACE (juce::String ("typed '") + c.typed + "'");
        // Each case starts with an empty themes folder, so the listing after the save must hold
        // exactly its one file.
        tema::themesFolder().deleteRecursively();

        // The language at construction is the other one: the default name is the one of the moment of saving.
        setEnglish (! c.englishAtSave);
        open();
        access().nameField().setText (c.typed);
        paint (*editor);

        // A file of the same name is there already.
        writeTheme (c.file, tema::turquesa(), "Viejo");

        // Switched while the editor is open. For an empty name this decides between "Mi tema" and
        // "My theme".
        setEnglish (c.englishAtSave);
        ASSERT_TRUE (editor->save());

        EXPECT_EQ (folderContents().joinIntoString (" | "), c.file);
        const auto read = tema::readThemeFile (themeFile (c.file));
        ASSERT_TRUE (read.has_value());
        // The file that was there held Turquesa under the name "Viejo", so these colours and the
        // name below can only come from the new save.
        EXPECT_EQ (read->colours, distinctPalette());
        // The name written inside the file is the cleaned one, equal to the file name without its
        // extension.
        EXPECT_EQ (read->name, juce::String (c.file).upToLastOccurrenceOf (".", false, false));
        EXPECT_EQ (storedChoice(), c.file);
    }

    // No theme file (nor a temporary one) was written anywhere but in the themes folder.
    for (const auto& f : home().findChildFiles (juce::File::findFiles, true, "*frtema*"))
        EXPECT_EQ (f.getParentDirectory(), tema::themesFolder()) << f.getFullPathName();
}

TEST_F (ThemeEditor, SavingWithoutAThemesFolderShowsTheMessageAndKeepsTheEditor)
{
    struct Case
    {
        bool english;
        const char* title;
        const char* message;
    };

    for (const auto& c : { Case { true, "Theme", "The theme could not be saved." },
                           Case { false, "Tema", "No se pudo guardar el tema." } })
    {
        SCOPED_TRACE (c.title);
        // Clears what the previous language's round left behind, including the plain file called
        // Documents; the close counter is set back by hand.
        wipe();
        closes = 0;

        // The documents location is a plain file: the themes folder cannot be created.
        ASSERT_TRUE (home().getChildFile ("Documents").replaceWithText ("not a folder"));
        setEnglish (c.english);
        open();
        paint (*editor);
        // The failed save must not advance this, since the theme was not applied as a saved one.
        const int generation = tema::generation();

        EXPECT_FALSE (editor->save());

        // Stops the test here if the editor is gone, because the lines below look into it.
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (closes, 0);
        EXPECT_EQ (tema::palette(), distinctPalette()) << "the live colours stay";
        EXPECT_EQ (access().workingTheme().colours, distinctPalette());
        EXPECT_EQ (tema::generation(), generation);
        // "<absent>" stands for a setting that does not exist: a failed save must not remember a
        // theme that has no file.
        EXPECT_EQ (storedChoice(), "<absent>");

        // The message comes up through the message loop after save() has returned, so it has to be
        // waited for.
        auto* alert = waitForAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), c.title);
        // The description joins title and message, giving "Theme. The theme could not be saved."
        // in English.
        EXPECT_EQ (alert->getDescription(), juce::String (c.title) + ". " + c.message);
        EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::WarningIcon);
        ASSERT_EQ (alert->getNumButtons(), 1);
        EXPECT_EQ (alert->getButton (0)->getButtonText(), "OK");

        savePng (picture (*alert), juce::String ("save-failed-") + (c.english ? "en" : "es"));

        // The user can dismiss the message and cancel.
        alert->getButton (0)->triggerClick();
        // triggerClick only posts the click, so the alert disappears once the message loop has
        // run.
        EXPECT_TRUE (pumpFor (2000, []
                              { return modalAlert() == nullptr; }));
        ASSERT_NE (editor, nullptr);
        editor->cancel();
        EXPECT_EQ (editor, nullptr);
        // Nothing was remembered, so cancelling drops the live colours and goes back to Turquesa.
        EXPECT_EQ (tema::palette(), tema::turquesa());
    }
}

TEST_F (ThemeEditor, AnExistingThemeIsNeverLeftHalfWritten)
{
    const auto old = distinctPalette();
    // Differs from the old theme, so the file's content tells afterwards which of the two was
    // written.
    auto fresh = tema::turquesa();
    fresh[ColourRole::acento] = juce::Colour (0xff00ff00u);

    setEnglish (true);
    const auto file = writeTheme ("Azul.frtema", old, "Azul");
    // The whole text is kept, so even a single changed byte of the old file would be noticed.
    const auto original = file.loadFileAsString();
    // Makes Azul the theme in force, so the editor opens with its name filled in and saving aims
    // at the existing file.
    ASSERT_TRUE (tema::applyThemeFile (UserSettings::instance(), file));

    // A write that stops short, as on a full disk: a file size limit below the document's size.
    {
        open();
        EXPECT_EQ (access().nameField().getText(), "Azul");
        paint (*editor, fresh);

        // By default the system ends a process that writes past its file size limit. With the
        // signal ignored, the write fails with an error instead, which is what a full disk looks
        // like to the program.
        const auto previous = std::signal (SIGXFSZ, SIG_IGN);
        rlimit saved {};
        ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &saved), 0);
        // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again afterwards.
        rlimit limited = saved;
        // In bytes, and less than a theme document needs, so the write starts and then fails
        // partway.
        limited.rlim_cur = 100;
        ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);

        // The result is kept and checked only after the limit is lifted, because the limit holds
        // for every file the process writes, the test's own output included.
        const bool saved1 = editor->save();

        // Limit and signal handling belong to the whole process and must be put back before
        // anything else runs.
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previous);

        EXPECT_FALSE (saved1);
        EXPECT_EQ (file.loadFileAsString(), original) << "the old theme is whole";
        EXPECT_EQ (folderContents().joinIntoString (" | "), "Azul.frtema") << "no temporary file is left";
        // The choice still names the old theme, whose file is intact.
        EXPECT_EQ (storedChoice(), "Azul.frtema");
        ASSERT_NE (editor, nullptr);
        EXPECT_NE (waitForAlert(), nullptr);
        // Removes the alert only; the same editor is needed for the second save.
        closeEverything();

        // Saved again without the limit, the new theme replaces the old one whole.
        EXPECT_TRUE (editor->save());
        // Shows that the failed attempt left nothing behind that stands in the way of a later
        // save.
        const auto read = tema::readThemeFile (file);
        ASSERT_TRUE (read.has_value());
        EXPECT_EQ (read->colours, fresh);
        EXPECT_EQ (folderContents().joinIntoString (" | "), "Azul.frtema");
    }

    // The name is taken by a folder: nothing is written, the folder and what it holds stay.
    {
        const auto folder = tema::themesFolder().getChildFile ("Carpeta.frtema");
        // Creating the file creates its parent folder too, so a folder now has the very name the
        // theme file would get.
        ASSERT_TRUE (folder.getChildFile ("dentro.txt").create());
        open();
        access().nameField().setText ("Carpeta");
        EXPECT_FALSE (editor->save());
        EXPECT_TRUE (folder.getChildFile ("dentro.txt").existsAsFile());
        // Azul from the first part is still there, and the folder is listed under the name that
        // was asked for.
        EXPECT_EQ (folderContents().joinIntoString (" | "), "Azul.frtema | Carpeta.frtema");
        EXPECT_NE (waitForAlert(), nullptr);
    }
}

//==============================================================================
TEST_F (ThemeEditor, CancelRestoresTheRememberedTheme)
{
    // Needed here for its path; each case below writes the file again or deletes it.
    const auto azulFile = writeTheme ("Azul.frtema", distinctPalette());

    struct Case
    {
        const char* remembered;
        bool fileThere;
        Palette expected;
        const char* expectedFile;
    };

    // The four states a start can meet: no setting, an empty one, a theme that exists, and a theme
    // whose file has gone. All but the third lead to Turquesa.
    for (const auto& c : { Case { nullptr, false, tema::turquesa(), "" },
                           Case { "", false, tema::turquesa(), "" },
                           Case { "Azul.frtema", true, distinctPalette(), "Azul.frtema" },
                           Case { "Azul.frtema", false, tema::turquesa(), "" } })
    {
        SCOPED_TRACE (juce::String (c.remembered == nullptr ? "(none)" : c.remembered) + (c.fileThere ? "" : " gone"));
        // Removes the previous case's choice, so that the case without a setting really has none.
        settingsFile().deleteFile();

        if (c.remembered != nullptr)
            writeSettings ({ { tema::chosenThemeKey, c.remembered } });

        if (c.fileThere)
            writeTheme ("Azul.frtema", distinctPalette());
        else
            azulFile.deleteFile();

        // Puts the remembered theme in force before the editor opens, so the editor starts from
        // the colours that cancelling must bring back.
        tema::restoreChosenTheme (UserSettings::instance());
        open();
        // The expected palette with one foreign colour. The assertion below makes sure there is
        // something for cancel() to undo.
        auto live = c.expected;
        live[ColourRole::fondo] = juce::Colour (0xffff00ffu);
        editor->setRoleColour (0, live[ColourRole::fondo]);
        ASSERT_EQ (tema::palette(), live);
        const int generation = tema::generation();

        editor->cancel();

        EXPECT_EQ (editor, nullptr);
        EXPECT_EQ (tema::palette(), c.expected);
        EXPECT_EQ (tema::currentThemeFile(), c.expectedFile);
        // Cancelling applies the remembered theme again, so it counts as one application although
        // nothing was saved.
        EXPECT_EQ (tema::generation(), generation + 1);
        // Also true when the theme's file has gone: the setting still says "Azul.frtema" even
        // though Turquesa is in force.
        EXPECT_EQ (storedChoice(), c.remembered == nullptr ? "<absent>" : c.remembered) << "the choice is left as it was";
    }

    // One close for each of the four cases, since the counter is not reset between them.
    EXPECT_EQ (closes, 4);
}

TEST_F (ThemeEditor, ButtonsSaveCancelAndOpenTheFolder)
{
    open();
    access().folderButton().triggerClick();
    // Button clicks are posted and not run at once, so each click in this test is followed by a
    // wait for its effect.
    EXPECT_TRUE (pumpFor (2000, [this]
                          { return openedFolders.size() == 1; }));
    EXPECT_EQ (openedFolders[0], tema::themesFolder());
    // Opening the folder must not close the editor, unlike the other two buttons.
    EXPECT_NE (editor, nullptr);

    access().cancelButton().triggerClick();
    EXPECT_TRUE (pumpFor (2000, [this]
                          { return editor == nullptr; }));
    EXPECT_EQ (closes, 1);

    // A new editor, since CANCEL destroyed the first; the close counter carries on from 1 to 2.
    open();
    access().nameField().setText ("Desde el boton");
    access().saveButton().triggerClick();
    EXPECT_TRUE (pumpFor (2000, [this]
                          { return editor == nullptr; }));
    EXPECT_EQ (closes, 2);
    EXPECT_TRUE (tema::themesFolder().getChildFile ("Desde el boton.frtema").existsAsFile());
}

//==============================================================================
TEST_F (ThemeEditor, SwatchOpensOnlyForAReleaseInsideIt)
{
    // A swatch on its own, without an editor, so only its mouse handling is under test.
    Editor::Swatch swatch;
    swatch.setBounds (0, 0, 44, 26);
    int clicks = 0;

    // No callback set yet: nothing happens.
    pressDragRelease (swatch, { 10.0f, 10.0f }, {}, leftButton, leftButton);

    // Set only after the first click, which had to do nothing while the callback was empty.
    swatch.onClick = [&]
    { ++clicks; };

    struct Case
    {
        juce::Point<float> release;
        int clicks;
    };

    // The press is always inside at 10, 10; only the release varies. A swatch of 44 by 26 still
    // contains 43.5, 25.5, but x 44.0 is already outside, as right and bottom edges do not belong
    // to it.
    for (const auto& c : { Case { { 10.0f, 10.0f }, 1 }, Case { { 43.5f, 25.5f }, 1 }, Case { { 44.0f, 10.0f }, 0 }, Case { { 10.0f, -1.0f }, 0 }, Case { { 200.0f, 200.0f }, 0 } })
    {
        clicks = 0;
        pressDragRelease (swatch, { 10.0f, 10.0f }, { c.release }, leftButton, leftButton);
        EXPECT_EQ (clicks, c.clicks) << c.release.toString();
    }
}

TEST_F (ThemeEditor, PickerChangesTheRoleLiveUntilTheEditorIsGone)
{
    // The call-out box is placed relative to the swatch on the screen, so the editor must be in a
    // visible window.
    openOnDesktop();

    // A click on the third swatch opens a call-out box at it, with the picker in it.
    auto& swatch = access().swatch (2);
    pressDragRelease (swatch, { 5.0f, 5.0f }, {}, leftButton, leftButton);
    auto boxes = onDesktop<juce::CallOutBox>();
    ASSERT_EQ (boxes.size(), 1u);
    auto* box = boxes.front();
    auto* picker = dynamic_cast<Editor::LivePicker*> (box->getChildComponent (0));
    ASSERT_NE (picker, nullptr);
    // The third swatch has index 2, the role placa, and the picker must start from that role's
    // present colour.
    EXPECT_EQ (picker->getCurrentColour(), tema::turquesa()[ColourRole::placa]);
    EXPECT_EQ (picker->getWidth(), 260);
    EXPECT_EQ (picker->getHeight(), 300);

    // Red, green and blue sliders, no alpha slider.
    int sliders = 0;

    // Only visible sliders count. The picker has an alpha slider among its children too, which
    // must be hidden because palette colours are always opaque.
    for (auto* child : picker->getChildren())
        if (dynamic_cast<juce::Slider*> (child) != nullptr && child->isVisible())
            ++sliders;

    EXPECT_EQ (sliders, 3);
    // The box stands beside the swatch and need not touch it, hence the 20 pixels of tolerance.
    EXPECT_TRUE (box->getBounds().expanded (20).intersects (swatch.getScreenBounds())) << box->getBounds().toString();

    savePng (picture (*box), "live-picker");

    // Opening it sends nothing.
    pumpFor (100);
    // The picker reports changes through the message loop, so a notification sent on opening would
    // have arrived by now.
    EXPECT_EQ (changes, 0);

    // A drag in the picker: every change goes live.
    picker->setCurrentColour (juce::Colour (0xff123456u));
    // Waits for the picker's message to reach the editor; one colour set gives exactly one
    // onChange.
    EXPECT_TRUE (pumpFor (2000, [this]
                          { return changes == 1; }));
    EXPECT_EQ (tema::colour (ColourRole::placa), juce::Colour (0xff123456u));
    EXPECT_EQ (access().swatch (2).swatchColour, juce::Colour (0xff123456u));
    EXPECT_EQ (tema::generation(), 0);

    // The call-out box outlives the editor; its colours then go nowhere.
    editor.reset();
    // The picker is still alive in its box although its editor is gone. It must notice this and
    // not call into the destroyed editor.
    picker->setCurrentColour (juce::Colour (0xff654321u));
    pumpFor (200);
    EXPECT_EQ (changes, 1);
    // The last colour from the editor's lifetime stays in the palette. Destroying the editor
    // directly neither cancels nor restores anything.
    EXPECT_EQ (tema::colour (ColourRole::placa), juce::Colour (0xff123456u));
    ASSERT_EQ (onDesktop<juce::CallOutBox>().size(), 1u);

    // Closed by hand, because the box did not go away with the editor and would still be open for
    // the next test.
    box->dismiss();
    EXPECT_TRUE (pumpFor (2000, []
                          { return onDesktop<juce::CallOutBox>().empty(); }));
}

//==============================================================================
TEST_F (ThemeEditor, PaintsThePanelInThePaletteAndTheTextsInTheLanguageOfTheMoment)
{
    // The buttons take their Spanish captions when the editor opens. The later switches do not
    // refresh them, which the end of this test relies on.
    setEnglish (false);
    open();
    paint (*editor);
    const auto p = distinctPalette();

    // Only the setting changes, without refreshTexts(). Texts painted by the panel must look up
    // the language each time they are drawn.
    setEnglish (true);
    const auto english = picture (*editor);
    savePng (english, "theme-editor-en");
    setEnglish (false);
    const auto spanish = picture (*editor);
    savePng (spanish, "theme-editor-es");

    // Panel, its border, the swatches in their colours with an outline in the text colour.
    EXPECT_TRUE (colourNear (english.getPixelAt (14, 150), p[ColourRole::panel]));
    // Border pixels, one on the top edge and one on the right edge of a panel 440 wide. The wider
    // tolerance of 8 allows for the blending of a thin line.
    EXPECT_TRUE (colourNear (english.getPixelAt (200, 0), p[ColourRole::placa], 8));
    EXPECT_TRUE (colourNear (english.getPixelAt (439, 150), p[ColourRole::placa], 8));

    for (int i = 0; i < numColourRoles; ++i)
    {
        const auto centre = swatchAreas[i].getCentre();
        EXPECT_TRUE (colourNear (english.getPixelAt (centre.x, centre.y), p.colours[static_cast<size_t> (i)])) << i;
        // One pixel below the swatch's top edge the outline is not solid: the text colour lies
        // over the swatch at an alpha of 0.35 × 0.5 = 0.175.
        EXPECT_TRUE (colourNear (english.getPixelAt (swatchAreas[i].getX() + 20, swatchAreas[i].getY() + 1),
                                 over (p.colours[static_cast<size_t> (i)], p[ColourRole::texto].withAlpha (0.35f * 0.5f)),
                                 4))
            << i;
    }

    // Each painted text, drawn on its own over the panel, matches the editor's picture there.
    struct Painted
    {
        Text text;
        juce::Rectangle<int> box;
        float height;
        ColourRole role;
    };

    // Title, name caption, note and three of the eight role labels. A label starts 10 pixels right
    // of its swatch: 20 + 44 + 10 = 74 in the left column and 230 + 44 + 10 = 284 in the right
    // one.
    const Painted texts[] = { { Text::themeEditorTitle, { 20, 14, 300, 20 }, 15.0f, ColourRole::texto },
                              { Text::themeNameCaption, { 20, 206, 80, 24 }, 11.0f, ColourRole::rotulos },
                              { Text::themeNote, { 100, 232, 320, 16 }, 10.0f, ColourRole::rotulos },
                              { Text::fondoLabel, { 74, 50, 140, 26 }, 11.0f, ColourRole::rotulos },
                              { Text::rotulosLabel, { 284, 122, 140, 26 }, 11.0f, ColourRole::rotulos },
                              { Text::secundarioLabel, { 284, 158, 140, 26 }, 11.0f, ColourRole::rotulos } };

    for (const auto& t : texts)
    {
        for (const bool inEnglish : { true, false })
        {
            const auto expectedText = text (t.text, inEnglish ? ::Language::english : ::Language::spanish);
            juce::Image reference (juce::Image::ARGB, 440, 300, true, juce::SoftwareImageType());
            {
                // In a block of its own, so the graphics context is finished before the image's
                // pixels are read.
                juce::Graphics g (reference);
                g.fillAll (p[ColourRole::panel]);
                g.setColour (p[t.role]);
                g.setFont (boldFont (t.height));
                // The last argument allows an ellipsis where a text is too long for its box. The
                // reference has to be drawn with the same setting to match the editor.
                g.drawText (expectedText, t.box.toFloat(), juce::Justification::centredLeft, true);
            }

            const auto& actual = inEnglish ? english : spanish;
            int differing = 0;

            // Only the text's own box is compared, since the reference holds nothing but the panel
            // colour and this one text.
            for (int y = t.box.getY(); y < t.box.getBottom(); ++y)
                for (int x = t.box.getX(); x < t.box.getRight(); ++x)
                    if (channelDistance (actual.getPixelAt (x, y), reference.getPixelAt (x, y)) > 4)
                        ++differing;

            // Not one pixel may differ by more than 4, so a wrong font size, colour, place or
            // language shows up here.
            EXPECT_EQ (differing, 0) << expectedText;
        }
    }

    // Painting alone leaves the buttons in the language of the last refresh of the texts.
    EXPECT_EQ (access().saveButton().getButtonText(), text (Text::themeSave, ::Language::spanish));
    // One strip over all three buttons, from FOLDER at x 156 to the end of SAVE at 336 + 84 = 420.
    const auto buttons = juce::Rectangle<int> (156, 256, 264, 26);

    for (int y = buttons.getY(); y < buttons.getBottom(); ++y)
        for (int x = buttons.getX(); x < buttons.getRight(); ++x)
            ASSERT_EQ (english.getPixelAt (x, y), spanish.getPixelAt (x, y)) << x << "," << y;
}

//==============================================================================
// Keyboard and the picker's labels

TEST_F (ThemeEditor, TabRunsThroughTheSwatchesTheFieldAndTheButtonsAndStaysInThePanel)
{
    open();
    auto a = access();
    // As a focus container the editor keeps Tab among its own children, so the focus does not
    // wander into the window behind.
    EXPECT_TRUE (editor->isKeyboardFocusContainer());

    // The whole list is compared, so a control that is missing, added or out of place in the tab
    // order fails the test.
    EXPECT_EQ (editor->createKeyboardFocusTraverser()->getAllComponents (editor.get()), tabOrder (a));
}

TEST_F (ThemeEditor, SpaceReturnAndThePressActionOpenTheSwatchsPickerOtherKeysDoNot)
{
    openOnDesktop();
    // Index 5 is the role texto, whose colour the picker must show below.
    auto& swatch = access().swatch (5);

    using K = juce::KeyPress;
    struct Case
    {
        const char* what;
        // Performs the action and returns whether the swatch took it. For a key, false lets the
        // key travel on to other components.
        std::function<bool()> press;
        bool opens;
    };

    const Case cases[] = {
        { "Space", [&]
          { return swatch.keyPressed (K (K::spaceKey)); },
          true },
        { "Return", [&]
          { return swatch.keyPressed (K (K::returnKey)); },
          true },
        { "press action", [&]
          {
              auto* handler = swatch.getAccessibilityHandler();
              // The way a screen reader presses the swatch. Without a handler the result is false
              // and the case fails instead of crashing.
              return handler != nullptr && handler->getActions().invoke (juce::AccessibilityActionType::press);
          },
          true },
        { "a", [&]
          { return swatch.keyPressed (K ('a')); },
          false },
        { "Shift+Return", [&]
          { return swatch.keyPressed (K (K::returnKey, juce::ModifierKeys::shiftModifier, 0)); },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The answer must agree with the effect: a key that opens the picker is consumed, and any
        // other is passed on. Return with Shift counts as another key.
        EXPECT_EQ (c.press(), c.opens);
        const auto boxes = onDesktop<juce::CallOutBox>();
        ASSERT_EQ (boxes.size(), c.opens ? 1u : 0u);

        if (c.opens)
        {
            // The same picker a click opens: at the swatch, with the colour of its role.
            auto* picker = dynamic_cast<Editor::LivePicker*> (boxes.front()->getChildComponent (0));
            ASSERT_NE (picker, nullptr);
            EXPECT_EQ (picker->getCurrentColour(), tema::turquesa()[ColourRole::texto]);
            EXPECT_TRUE (boxes.front()->getBounds().expanded (20).intersects (swatch.getScreenBounds()));
            // Closed and waited for, because the next case counts the boxes on the desktop from
            // zero.
            boxes.front()->dismiss();
            ASSERT_TRUE (pumpFor (2000, []
                                  { return onDesktop<juce::CallOutBox>().empty(); }));
        }
    }

    // This only detaches the editor from the window; the fixture's pointer still owns it and
    // destroys it.
    desktopWindow.removeChildComponent (editor.get());
}

TEST_F (ThemeEditor, PickerLabelsAndButtonsFollowTheLanguageAtTheNextRefresh)
{
    setEnglish (false);
    openOnDesktop();
    auto a = access();
    // Typed before any language change, to show later that a refresh renews the captions but not
    // this field.
    a.nameField().setText ("Escrito a mano");

    const auto sliderNames = [] (juce::CallOutBox& box)
    {
        juce::StringArray names;

        // Hidden sliders are included here, so the alpha slider is listed although the picker does
        // not show it. Name and title are both collected, as each must be translated.
        for (auto* child : box.getChildComponent (0)->getChildren())
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
                names.add (slider->getName() + "/" + slider->getTitle());

        return names;
    };

    // This box stays open through the whole language loop, so the loop tests an existing picker
    // and not a new one.
    auto& box = a.openPicker (2);
    EXPECT_EQ (sliderNames (box), juce::StringArray ({ "rojo/rojo", "verde/verde", "azul/azul", "alfa/alfa" }));
    savePng (picture (box), "live-picker-es");

    for (const auto language : languageCycle)
    {
        const auto t = [language] (Text which)
        { return text (which, language); };
        SCOPED_TRACE (t (Text::themeSave));
        UserSettings::instance().setLanguage (language);
        // Storing the language is not enough for the buttons and the picker; this call passes it
        // on to them.
        editor->refreshTexts();
        EXPECT_EQ (a.saveButton().getButtonText(), t (Text::themeSave));
        EXPECT_EQ (a.cancelButton().getButtonText(), t (Text::themeCancel));
        EXPECT_EQ (a.folderButton().getButtonText(), t (Text::themeFolder));

        juce::StringArray sliders;

        // The order is that of the sliders in the picker, and each entry has the same word as name
        // and title, as in "rojo/rojo".
        for (const auto name : { Text::pickerRed, Text::pickerGreen, Text::pickerBlue, Text::pickerAlpha })
            sliders.add (t (name) + "/" + t (name));

        EXPECT_EQ (sliderNames (box), sliders) << "the open picker follows";
        EXPECT_EQ (a.nameField().getText(), "Escrito a mano") << "the field keeps what the user typed";
    }

    // A picker opened later starts in the language of its moment.
    box.dismiss();
    ASSERT_TRUE (pumpFor (2000, []
                          { return onDesktop<juce::CallOutBox>().empty(); }));
    // No refresh follows this switch, so the English names can only come from the creation of the
    // new picker.
    setEnglish (true);
    EXPECT_EQ (sliderNames (a.openPicker (0)), juce::StringArray ({ "red/red", "green/green", "blue/blue", "alpha/alpha" }));
    desktopWindow.removeChildComponent (editor.get());
}
