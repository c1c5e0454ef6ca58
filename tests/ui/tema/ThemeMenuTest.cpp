// SPDX-License-Identifier: AGPL-3.0-or-later
// The theme menu: its items for the files in the themes folder, what each result does, and
// the menu on screen at its anchor.
#include "support/TemaTestSupport.h"

#include "ui/tema/ThemeMenu.h"

#include <cstdio>

using namespace tematest;

namespace
{
/** One menu entry, flattened for comparison. */
struct Entry
{
    // The values double as indexes into the kinds array in PrintTo, so a new kind or a new order
    // here needs the same change there.
    enum Kind
    {
        item,
        separator,
        header
    } kind;
    // Separators and headers keep 0, which is also the result a menu gives when nothing is picked.
    int result = 0;
    juce::String text;
    bool ticked = false;
    bool enabled = true;

    // All five fields count, so a wrong tick or a disabled item fails a comparison just as a wrong
    // text does.
    bool operator== (const Entry& o) const
    {
        return kind == o.kind && result == o.result && text == o.text && ticked == o.ticked && enabled == o.enabled;
    }
};

// GoogleTest finds this function by its name and the type's namespace, and uses it to print
// entries readably when an EXPECT_EQ fails.
void PrintTo (const Entry& e, std::ostream* os)
{
    static const char* kinds[] = { "item", "separator", "header" };
    *os << kinds[e.kind] << " " << e.result << " '" << e.text << "'" << (e.ticked ? " ticked" : "")
        << (e.enabled ? "" : " disabled");
}

// Walks the menu's top level in display order, so a position in the vector is the position on
// screen. Tests rely on that when they index the list directly.
std::vector<Entry> entries (const juce::PopupMenu& menu)
{
    std::vector<Entry> result;

    // The iterator starts before the first item, so next() has to run once before getItem() is
    // valid.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();

        // Separators and headers are given fixed values for result, tick and enabled state, the
        // same ones that separator() and header() below use. What the menu holds in those fields
        // for them is therefore not compared.
        if (i.isSeparator)
            result.push_back ({ Entry::separator, 0, {}, false, true });
        else if (i.isSectionHeader)
            result.push_back ({ Entry::header, 0, i.text, false, true });
        else
            result.push_back ({ Entry::item, i.itemID, i.text, i.isTicked, i.isEnabled });
    }

    return result;
}

Entry item (int result, const juce::String& text, bool ticked = false) { return { Entry::item, result, text, ticked, true }; }
Entry separator() { return { Entry::separator, 0, {}, false, true }; }
Entry header (const juce::String& text) { return { Entry::header, 0, text, false, true }; }

// The entries that close the menu whether or not there are theme files. The results are written as
// numbers here, so a change to the menu's constants shows up as a failure.
std::vector<Entry> tail (bool english)
{
    return { separator(),
             item (400, english ? "New theme from these colours..." : "Crear tema con estos colores..."),
             item (401, english ? "Open the themes folder" : "Abrir la carpeta de temas") };
}

// The first list is taken by value, so the second can be appended to that copy without touching
// the caller's.
std::vector<Entry> concat (std::vector<Entry> a, const std::vector<Entry>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// GoogleTest builds a new fixture for each test, so both counters start at zero. Tests that loop
// over cases must reset them or check them as running totals.
class ThemeMenu : public TemaTest
{
protected:
    /** Calls the result handler as the menu's callback would, counting the callbacks. */
    void handle (int result, const juce::Array<juce::File>& files, juce::Component* anchorToUse)
    {
        // Runs the handler directly, with no menu window and no message loop, so effects can be
        // checked right after the call. A null anchorToUse stands for an anchor that has been
        // destroyed.
        tema::handleThemeMenuResult (
            result, UserSettings::instance(), anchorToUse, files, [this]
            { ++newThemes; },
            [this]
            { ++themeChanges; });
    }

    /** Shows the theme menu at an anchor on the desktop, as the title zone does, with the picks
        counted as handle counts them; returns its window, the one menu window there is. */
    juce::Component* showMenuAt (AnchorWindow& w)
    {
        // The call returns while the menu is still open, which is why its window can be looked up
        // next. A pick reaches the counters only once the test pumps messages.
        tema::showThemeMenu (
            UserSettings::instance(), *w.anchor, [this]
            { ++newThemes; },
            [this]
            { ++themeChanges; });
        const auto windows = menuWindows();
        EXPECT_EQ (windows.size(), 1u);
        return windows.size() == 1 ? windows.front() : nullptr;
    }

    // Gives handle a live component to point to; it is never put on the desktop. Tests that open a
    // real menu use an AnchorWindow instead.
    juce::Component anchor;
    int newThemes = 0, themeChanges = 0;
};
} // namespace

TEST_F (ThemeMenu, ItemsInBothLanguagesWithoutThemeFiles)
{
    for (const bool english : { false, true })
    {
        SCOPED_TRACE (english ? "English" : "Spanish");
        // With no files there is no separator or header for user themes: the built-in item is
        // followed at once by the tail, four entries in all. An empty current name means the
        // built-in theme, hence the tick.
        const auto expected = concat ({ item (200, english ? "Turquoise (default)" : "Turquesa (de serie)", true) }, tail (english));
        EXPECT_EQ (entries (tema::buildThemeMenu (english ? ::Language::english : ::Language::spanish, {}, {})), expected);

        // A user theme in force: the built-in item is not ticked.
        EXPECT_FALSE (entries (tema::buildThemeMenu (english ? ::Language::english : ::Language::spanish, {}, "Azul.frtema")).front().ticked);
    }
}

TEST_F (ThemeMenu, OneThemeFileIsListedByItsNameAndTickedWhileInForce)
{
    const auto azul = writeTheme ("Azul.frtema");
    const auto files = tema::listThemeFiles();
    ASSERT_EQ (files.size(), 1);

    // The current name has to match the whole file name, extension included. "Azul" and
    // "azul.frtema" match nothing, and then the built-in item is not ticked either, because the
    // name is not empty.
    struct Case
    {
        const char* current;
        bool builtInTicked, azulTicked;
    };

    // The file name is compared with its case.
    for (const auto& c : { Case { "", true, false }, Case { "Azul.frtema", false, true }, Case { "azul.frtema", false, false }, Case { "Azul", false, false } })
    {
        for (const bool english : { false, true })
        {
            SCOPED_TRACE (juce::String ("current '") + c.current + "' " + (english ? "English" : "Spanish"));
            // One file adds three entries between the built-in item and the tail: a separator, the
            // header and the file's item. Files are numbered from 300 in list order.
            const auto expected = concat ({ item (200, english ? "Turquoise (default)" : "Turquesa (de serie)", c.builtInTicked),
                                            separator(),
                                            header (english ? "My themes" : "Mis temas"),
                                            item (300, "Azul", c.azulTicked) },
                                          tail (english));
            EXPECT_EQ (entries (tema::buildThemeMenu (english ? ::Language::english : ::Language::spanish, files, c.current)), expected);
        }
    }

    // The item's text is what lies between the folder and the last dot.
    EXPECT_EQ (tema::themeMenuItemName (tema::themesFolder().getChildFile ("v1.2 oscuro.frtema")), "v1.2 oscuro");

    // A file name may hold control characters; the menu paints it without them.
    EXPECT_EQ (tema::themeMenuItemName (tema::themesFolder().getChildFile (utf8 ("a\x1c"
                                                                                 "b\x1e.frtema"))),
               "ab");
}

TEST_F (ThemeMenu, LongNamesAreElidedSoTheMenuKeepsItsWidth)
{
    struct Case
    {
        juce::String name, shown;
    };

    // These three bytes are one character in UTF-8, so the ellipsis adds 1 to the length of a
    // name.
    const auto ellipsis = utf8 ("\xe2\x80\xa6");
    // The limit is 48 characters. A name of 48 is shown whole; one of 49 keeps its first 47 and
    // gains the ellipsis, which makes 48 again, and one of 200 is cut to the same length.
    const Case cases[] { { juce::String::repeatedString ("a", 48), juce::String::repeatedString ("a", 48) },
                         { juce::String::repeatedString ("b", 49), juce::String::repeatedString ("b", 47) + ellipsis },
                         { juce::String::repeatedString ("c", 200), juce::String::repeatedString ("c", 47) + ellipsis } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.length());
        writeTheme (c.name + ".frtema");
        const auto files = tema::listThemeFiles();
        ASSERT_EQ (files.size(), 1);
        // Index 3 is the first file's item, after the built-in item, the separator and the header.
        EXPECT_EQ (entries (tema::buildThemeMenu (::Language::english, files, {}))[3], item (300, c.shown));
        // Without this the next round would list two files and stop at the size check.
        files.getReference (0).deleteFile();
    }
}

TEST_F (ThemeMenu, LongListShowsTheFirstHundredInNaturalOrder)
{
    // Written in reverse so that the folder's own order is not the natural one.
    for (int i = 150; i >= 1; --i)
        writeTheme ("Tema " + juce::String (i) + ".frtema");

    const auto files = tema::listThemeFiles();
    ASSERT_EQ (files.size(), 150);

    // The current theme is the hundredth in natural order, so the tick must fall on the last file
    // item that is still shown.
    const auto list = entries (tema::buildThemeMenu (::Language::english, files, "Tema 100.frtema"));
    // Three entries before the files, one hundred files and three after them: 106, although 150
    // files were listed.
    ASSERT_EQ (list.size(), 3u + 100u + 3u);

    for (int i = 0; i < 100; ++i)
    {
        const auto& e = list[3 + static_cast<size_t> (i)];
        // For i = 9 this expects result 309 and "Tema 10"; plain text order would put "Tema 10"
        // straight after "Tema 1". The last one, i = 99, has result 399, just below the 400 of the
        // next command.
        EXPECT_EQ (e, item (300 + i, "Tema " + juce::String (i + 1), i == 99)) << i;
    }

    EXPECT_EQ (std::vector<Entry> (list.end() - 3, list.end()), tail (true));

    // The two items after the list still do what they say.
    handle (400, files, &anchor);
    // With 150 files, 400 is also 300 plus the valid index 100. The handler must treat it as the
    // command and not as the 101st file.
    EXPECT_EQ (newThemes, 1);
    handle (401, files, &anchor);
    ASSERT_EQ (openedFolders.size(), 1);
    EXPECT_EQ (openedFolders[0], tema::themesFolder());
}

TEST_F (ThemeMenu, EachResultDoesWhatItsItemSays)
{
    const auto azul = writeTheme ("Azul.frtema", distinctPalette());
    auto verde = distinctPalette();
    // Gives Verde its own accent, so that the palette comparison at the end can tell which file
    // was loaded.
    verde[ColourRole::acento] = juce::Colour (0xff00ff00u);
    writeTheme ("Verde.frtema", verde);
    // The list order fixes the numbers used below: Azul is 300 and Verde is 301, so 302 is the
    // first result past the end.
    const auto files = tema::listThemeFiles();
    ASSERT_EQ (files.size(), 2);

    struct Case
    {
        int result;
        const char* expectedFile; // current theme file afterwards
        const char* expectedStored; // temaPropio afterwards
        // generationStep is added to the 1 left by the setup. The other three are how many times
        // each callback ran and how many folders were opened by that single result.
        int generationStep, themeChanges, newThemes, folders;
    };

    // Each starts with Azul applied at generation 1 and remembered.
    for (const auto& c : { Case { 0, "Azul.frtema", "Azul.frtema", 0, 0, 0, 0 },
                           Case { 200, "", "", 1, 1, 0, 0 },
                           Case { 300, "Azul.frtema", "Azul.frtema", 1, 1, 0, 0 }, // the ticked item again
                           Case { 301, "Verde.frtema", "Verde.frtema", 1, 1, 0, 0 },
                           Case { 302, "Azul.frtema", "Azul.frtema", 0, 0, 0, 0 }, // beyond the list
                           Case { 400, "Azul.frtema", "Azul.frtema", 0, 0, 1, 0 },
                           Case { 401, "Azul.frtema", "Azul.frtema", 0, 0, 0, 1 },
                           Case { 999, "Azul.frtema", "Azul.frtema", 0, 0, 0, 0 } })
    {
        SCOPED_TRACE (c.result);
        // The reset takes the generation back to 0, so the apply that follows makes it 1 in every
        // round, whatever the round before did.
        tema::resetCurrentThemeForTesting();
        ASSERT_TRUE (tema::applyThemeFile (UserSettings::instance(), azul));
        // The counters and the opened folders belong to the fixture and would otherwise carry over
        // from the previous case.
        newThemes = themeChanges = 0;
        openedFolders.clear();

        handle (c.result, files, &anchor);

        EXPECT_EQ (tema::currentThemeFile(), c.expectedFile);
        // Choosing the built-in theme stores an empty name, which differs from the "<absent>" seen
        // in other tests when nothing was ever stored.
        EXPECT_EQ (storedChoice(), c.expectedStored);
        // Picking the ticked item again still moves the generation from 1 to 2: the file is
        // applied anew, not skipped as already in force.
        EXPECT_EQ (tema::generation(), 1 + c.generationStep);
        EXPECT_EQ (themeChanges, c.themeChanges);
        EXPECT_EQ (newThemes, c.newThemes);
        EXPECT_EQ (openedFolders.size(), c.folders);
    }

    // Starting from no applied theme, 301 must bring in Verde's colours and 200 must then put the
    // built-in ones back. The cases above check only names and counts.
    tema::resetCurrentThemeForTesting();
    handle (301, files, &anchor);
    EXPECT_EQ (tema::palette(), verde);
    handle (200, files, &anchor);
    EXPECT_EQ (tema::palette(), tema::turquesa());
}

TEST_F (ThemeMenu, ThemeFileThatWentAwayOrBadDoesNothing)
{
    const auto azul = writeTheme ("Azul.frtema");
    const auto roto = writeTheme ("Roto.frtema");
    // The list is taken while both files are still good, as an open menu would hold it. The
    // changes below then make it out of date.
    const auto files = tema::listThemeFiles();
    ASSERT_EQ (files.size(), 2);

    ASSERT_TRUE (azul.deleteFile());
    // The file still exists and is well-formed XML, but has just one colour attribute. It must be
    // refused as a whole: the generation stays 0.
    ASSERT_TRUE (roto.replaceWithText ("<FRTEMA fondo=\"#000000\"/>"));

    for (const int result : { 300, 301 })
    {
        handle (result, files, &anchor);
        EXPECT_EQ (tema::generation(), 0) << result;
        EXPECT_EQ (tema::currentThemeFile(), "") << result;
        EXPECT_EQ (storedChoice(), "<absent>") << result;
        EXPECT_EQ (themeChanges, 0) << result;
    }

    EXPECT_EQ (modalAlert(), nullptr) << "nothing is shown";
}

TEST_F (ThemeMenu, ResultAfterTheAnchorIsGoneIsIgnored)
{
    writeTheme ("Azul.frtema");
    const auto files = tema::listThemeFiles();

    // One result of each sort: the built-in theme, a file that exists and would load, and the two
    // commands. Only the null anchor keeps them from acting.
    for (const int result : { 200, 300, 400, 401 })
    {
        handle (result, files, nullptr);
        EXPECT_EQ (tema::generation(), 0) << result;
    }

    EXPECT_EQ (storedChoice(), "<absent>");
    // Neither counter is reset in the loop, so a zero sum here covers all four results.
    EXPECT_EQ (themeChanges + newThemes, 0);
    EXPECT_TRUE (openedFolders.isEmpty());
}

//==============================================================================
// On screen

TEST_F (ThemeMenu, OpensAtTheAnchorInItsLookAndFeel)
{
    AnchorWindow w;
    writeTheme ("Azul.frtema");
    // Set before the menu is shown, because its texts are chosen when it is built.
    setEnglish (true);

    auto* menu = showMenuAt (w);
    ASSERT_NE (menu, nullptr);
    // Compares addresses: the menu must use the very object the anchor's window uses, not just one
    // of the same class.
    EXPECT_EQ (&menu->getLookAndFeel(), &w.lookAndFeel);

    // Just below the anchor (the framework's placement for a target component).
    const auto anchorArea = w.anchor->getScreenBounds();
    // Up to 4 pixels of difference is accepted in either direction.
    EXPECT_LE (std::abs (menu->getScreenY() - anchorArea.getBottom()), 4) << menu->getScreenBounds().toString();
    EXPECT_LE (std::abs (menu->getScreenX() - anchorArea.getX()), 4) << menu->getScreenBounds().toString();

    const auto image = picture (*menu);
    savePng (image, "theme-menu");

    // The menu's background is the palette's panel colour, as the look-and-feel draws it.
    EXPECT_TRUE (colourNear (image.getPixelAt (image.getWidth() / 2, 2), tema::colour (ColourRole::panel), 12));
}

TEST_F (ThemeMenu, FileNameThatIsNotUtf8IsLeftOutOfTheMenu)
{
    // A theme file named on a Latin-1 system: its name is bytes that are not UTF-8. Read
    // as text, the name becomes one that names no file, so it cannot be chosen and is not
    // offered; the listing, the menu and its window go on with the others.
    AnchorWindow w;
    const auto azul = writeTheme ("Azul.frtema");
    // Each hex escape ends at the first character that is not a hex digit, here a space, an s and
    // a t, so the string holds the three single bytes intended.
    const std::string latin1 = "voil\xe0 une chanson tr\xe8s longue pour la f\xeate.frtema";
    // The copy is first made under a plain name, because a juce::File path is text and could not
    // carry the raw bytes. It is a valid theme, so only its name can keep it off the list.
    ASSERT_TRUE (azul.copyFileTo (juce::File (azul.getParentDirectory().getFullPathName() + "/" + "copy.tmp")));
    // std::rename takes the name as bytes and passes them on without reading them as text.
    ASSERT_EQ (std::rename ((azul.getParentDirectory().getFullPathName().toStdString() + "/copy.tmp").c_str(),
                            (azul.getParentDirectory().getFullPathName().toStdString() + "/" + latin1).c_str()),
               0);

    const auto files = tema::listThemeFiles();
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0], azul);

    setEnglish (true);
    auto* menu = showMenuAt (w);
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (picture (*menu).isValid());
}

TEST_F (ThemeMenu, PickedOnScreenItemsReachTheirCallbacks)
{
    AnchorWindow w;
    writeTheme ("Azul.frtema");
    setEnglish (false);

    const auto show = [&]
    { showMenuAt (w); };
    // Rebuilds the menu with the language, files and current theme that the open one was built
    // from, so that pickMenuItem is given matching items. The language must agree with setEnglish
    // above.
    const auto built = []
    { return tema::buildThemeMenu (::Language::spanish, tema::listThemeFiles(), tema::currentThemeFile()); };

    show();
    ASSERT_TRUE (pickMenuItem (built(), tema::newThemeResult));
    // The pick is delivered through the message loop, so the test waits up to two seconds for the
    // callback instead of checking at once.
    EXPECT_TRUE (pumpFor (2000, [&]
                          { return newThemes == 1; }));

    show();
    ASSERT_TRUE (pickMenuItem (built(), tema::openFolderResult));
    EXPECT_TRUE (pumpFor (2000, [&]
                          { return openedFolders.size() == 1; }));

    // The list kept by the open menu is the one it was built from: a file that appears
    // meanwhile (sorting first) does not shift what the items mean.
    const auto before = built();
    show();
    // In a fresh listing this file would take 300 and push Azul to 301. The pick of 300 below must
    // still apply Azul, which shows that the handler uses the list captured when the menu opened.
    writeTheme ("0 nuevo.frtema");
    ASSERT_TRUE (pickMenuItem (before, tema::firstThemeFileResult));
    EXPECT_TRUE (pumpFor (2000, [&]
                          { return themeChanges == 1; }));
    EXPECT_EQ (tema::currentThemeFile(), "Azul.frtema");
    EXPECT_EQ (storedChoice(), "Azul.frtema");

    // Dismissed: nothing.
    show();
    juce::PopupMenu::dismissAllActiveMenus();
    // There is no event to wait for when nothing should happen, so this gives a stray callback
    // time to arrive. The counts must stay at the 1 left by the earlier picks.
    pumpFor (200);
    EXPECT_EQ (newThemes, 1);
    EXPECT_EQ (themeChanges, 1);
    EXPECT_TRUE (menuWindows().empty());
}

TEST_F (ThemeMenu, AnchorDestroyedWhileTheMenuIsOpen)
{
    AnchorWindow w;
    writeTheme ("Azul.frtema");
    int calls = 0;

    // Called directly rather than through showMenuAt, so that either callback raises the same
    // local counter.
    tema::showThemeMenu (
        UserSettings::instance(), *w.anchor, [&]
        { ++calls; },
        [&]
        { ++calls; });
    ASSERT_EQ (menuWindows().size(), 1u);
    const auto menu = tema::buildThemeMenu (UserSettings::instance().language(), tema::listThemeFiles(), {});

    // Destroys only the anchor component; the window around it lives on until the end of the test.
    w.anchor.reset();

    // Even an item picked now leads nowhere.
    ASSERT_TRUE (pickMenuItem (menu, tema::firstThemeFileResult));
    pumpFor (300);
    EXPECT_EQ (calls, 0);
    // The picked file exists and is valid, so a generation of 0 shows that the handler stopped
    // before loading it.
    EXPECT_EQ (tema::generation(), 0);
    EXPECT_TRUE (menuWindows().empty());
}

TEST_F (ThemeMenu, TickStandsClearOfTheItemText)
{
    ui::TurquesaLookAndFeel lookAndFeel;
    const auto background = tema::colour (ColourRole::panel);
    int width = 0, height = 0;
    // Only the height is needed for drawing; the ideal width is kept for the last check.
    lookAndFeel.getIdealPopupMenuItemSize ("Azul", false, 0, width, height);
    // One fixed width for all the drawings, so that a column number means the same place in each.
    const juce::Rectangle<int> area (0, 0, 240, height);

    // The columns that hold ink of an item drawn on its own.
    const auto inkColumns = [&] (bool ticked, const juce::String& text)
    {
        // The software image type keeps the drawing off any native renderer and its pixels in
        // ordinary memory.
        juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
        {
            // The inner scope ends the graphics context before the pixels are read back.
            juce::Graphics g (image);
            g.fillAll (background);
            lookAndFeel.drawPopupMenuItem (g, area, false, true, false, ticked, false, text, {}, nullptr, nullptr);
        }

        std::vector<bool> ink (static_cast<size_t> (area.getWidth()), false);

        // One pixel that differs by more than 40 is enough to mark its column. Fainter traces,
        // such as the soft edges of anti-aliased shapes, do not count as ink.
        for (int x = 0; x < area.getWidth(); ++x)
            for (int y = 0; y < area.getHeight(); ++y)
                if (channelDistance (image.getPixelAt (x, y), background) > 40)
                    ink[static_cast<size_t> (x)] = true;

        return ink;
    };

    // Gives the first inked column at or after from, or -1 if there is none.
    const auto first = [] (const std::vector<bool>& ink, int from)
    {
        for (int x = from; x < (int) ink.size(); ++x)
            if (ink[static_cast<size_t> (x)])
                return x;

        return -1;
    };

    // Tick and text are drawn apart as well as together, because in the joint drawing nothing says
    // which of the two a column belongs to.
    const auto tickOnly = inkColumns (true, {});
    const auto textOnly = inkColumns (false, "Azul");
    const auto both = inkColumns (true, "Azul");

    int tickRight = -1;

    for (int x = 0; x < area.getWidth(); ++x)
        if (tickOnly[static_cast<size_t> (x)])
            tickRight = x;

    const int textLeft = first (textOnly, 0);
    // Both must be found before the gap is measured: with tickRight still at -1, the subtraction
    // below would pass for almost any text position.
    ASSERT_GE (tickRight, 0) << "a tick is drawn";
    ASSERT_GT (textLeft, 0) << "the text is drawn";
    // Counts the columns strictly between the two: a tick ending at column 15 and text starting at
    // 21 leave 16 to 20, which is 5.
    EXPECT_GE (textLeft - tickRight - 1, 5) << "clear columns between the tick and the text";
    // The search starts just after the tick, so the tick's own ink is not taken for the start of
    // the text.
    EXPECT_EQ (first (both, tickRight + 1), textLeft) << "ticked or not, the text starts at the same place";

    // The ideal width leaves room for the gap, so a name is not squeezed.
    int stockWidth = 0, stockHeight = 0;
    // The qualified name calls the base class's version on the same object, bypassing the
    // override, to get the width without the extra room.
    lookAndFeel.juce::LookAndFeel_V4::getIdealPopupMenuItemSize ("Azul", false, 0, stockWidth, stockHeight);
    EXPECT_GE (width - stockWidth, 6);
}

TEST_F (ThemeMenu, EscapeClosesTheMenuWithoutAChoice)
{
    AnchorWindow w;
    writeTheme ("Azul.frtema");
    auto* menu = showMenuAt (w);
    ASSERT_NE (menu, nullptr);
    // The peer is dereferenced below, so a menu without one must end the test here.
    ASSERT_NE (menu->getPeer(), nullptr);

    // Through the menu window's peer, as the system delivers a key.
    menu->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (pumpFor (2000, []
                          { return menuWindows().empty(); }));
    // The window may be gone before a late callback runs, so the loop is pumped a little longer
    // before the counts are checked.
    pumpFor (100);
    EXPECT_EQ (newThemes + themeChanges, 0);
    EXPECT_EQ (tema::generation(), 0);
    EXPECT_TRUE (openedFolders.isEmpty());
}

TEST_F (ThemeMenu, ScreenReadersHearTheItemsAndTheHeaderByTheirTexts)
{
    AnchorWindow w;
    writeTheme ("Azul.frtema");
    writeTheme ("Verde.frtema");
    // Applied directly and not through the menu, so that Azul's item is ticked in both rounds.
    ASSERT_TRUE (tema::applyThemeFile (UserSettings::instance(), tema::themesFolder().getChildFile ("Azul.frtema")));

    for (const bool english : { true, false })
    {
        SCOPED_TRACE (english ? "English" : "Spanish");
        setEnglish (english);
        auto* menu = showMenuAt (w);
        ASSERT_NE (menu, nullptr);

        auto* handler = menu->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::popupMenu);

        // Every item a screen reader can reach, in order, with its title and ticked state.
        juce::StringArray items;
        // A std::function, because the lambda calls itself through this variable. It goes down the
        // whole component tree, visiting children in order, since the items need not be direct
        // children of the menu window.
        std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                // Section headers have the menu item role too, which is why "My themes" is
                // expected among the titles; separators add nothing to the list.
                if (auto* h = child->getAccessibilityHandler(); h != nullptr && h->getRole() == juce::AccessibilityRole::menuItem)
                    items.add (h->getTitle() + (h->getCurrentState().isChecked() ? " (ticked)" : ""));

                collect (*child);
            }
        };
        collect (*menu);

        const auto expected = english ? juce::StringArray ({ "Turquoise (default)", "My themes", "Azul (ticked)", "Verde", "New theme from these colours...", "Open the themes folder" })
                                      : juce::StringArray ({ "Turquesa (de serie)", "Mis temas", "Azul (ticked)", "Verde", "Crear tema con estos colores...", "Abrir la carpeta de temas" });
        EXPECT_EQ (items, expected);

        savePng (picture (*menu), juce::String ("theme-menu-ticked-") + (english ? "en" : "es"));
        juce::PopupMenu::dismissAllActiveMenus();
        // The next round's showMenuAt expects exactly one menu window, so the closed one has to be
        // gone first.
        ASSERT_TRUE (pumpFor (2000, []
                              { return menuWindows().empty(); }));
    }
}
