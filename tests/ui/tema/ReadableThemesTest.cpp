// SPDX-License-Identifier: AGPL-3.0-or-later
// Every text of the window's secondary surfaces reads in Turquesa and in a light theme (light
// backgrounds, dark text), at the window's smallest and largest sizes: the theme menu with its
// heading, the typed trim entry with its text selected, the theme editor with its pre-filled
// name, and the About box with a focused button. The contrast of each text against what lies
// behind it is computed from the drawn pixels and must be at least 4.5 : 1. The pictures are
// saved as readable-<surface>-<theme>-<width>.png. Also: every theme the menu offers comes
// back after the theme editor's CANCEL and after a restart.
#include "support/ColourDistance.h"
#include "support/PluginWindowTest.h"

#include "editor/KavroEditor.h"
#include "ui/tema/ThemeMenu.h"
#include "ui/tema/VentanaTema.h"

#include <map>
#include <vector>

using namespace tematest;
using testsupport::contrastRatio;

namespace
{
/** A light theme as a user makes one: pale plates and panels, dark text, a deep accent. The
    opposite of the built-in dark theme on purpose, so that every text is read both ways. */
Palette lightPalette()
{
    return testsupport::paletteOf ({ 0xfff4f1eau, 0xffebe6dau, 0xffd9d2c3u, 0xff1f5f99u, 0xff8a5a00u, 0xff1d1f22u, 0xff4a5358u, 0xff5f6b70u });
}

constexpr double readable = 4.5;

/** The most common colour of an area: what its text is drawn on. */
juce::Colour background (const juce::Image& image, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];

    if (counts.empty())
        return {};

    const auto most = std::max_element (counts.begin(), counts.end(), [] (const auto& a, const auto& b)
                                        { return a.second < b.second; });
    return juce::Colour (most->first);
}

/** Contrast of the text in an area against its background: the pixel that stands out most
    from the background is the text's own colour (edges are only blends of the two). */
double textContrast (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());

    if (area.isEmpty())
        return 0.0;

    const auto behind = background (image, area);
    double best = 1.0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = juce::jmax (best, contrastRatio (image.getPixelAt (x, y), behind));

    return best;
}

/** The rows of an area that hold anything other than its background, as bands of rows: one
    band per line of text. */
std::vector<juce::Rectangle<int>> lines (const juce::Image& image, juce::Rectangle<int> area)
{
    const auto behind = background (image, area);
    std::vector<juce::Rectangle<int>> found;
    int start = -1;

    for (int y = area.getY(); y <= area.getBottom(); ++y)
    {
        bool ink = false;

        for (int x = area.getX(); y < area.getBottom() && x < area.getRight() && ! ink; ++x)
            ink = testsupport::channelDistance (image.getPixelAt (x, y), behind) > 40;

        if (ink && start < 0)
            start = y;

        if (! ink && start >= 0)
        {
            // Thinner than any text: a separator line, which is not read.
            if (y - start > 3)
                found.push_back ({ area.getX(), start - 2, area.getWidth(), y - start + 4 });

            start = -1;
        }
    }

    return found;
}

/** The smallest rectangle holding every pixel of a colour in an area. */
juce::Rectangle<int> extentOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    juce::Rectangle<int> extent;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (testsupport::channelDistance (image.getPixelAt (x, y), colour) <= 2)
                extent = extent.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : extent.getUnion ({ x, y, 1, 1 });

    return extent;
}

struct Look
{
    const char* name;
    bool light;
};

struct Size
{
    int width, height;
};

/** One look at one size, and the name of a surface's picture in them. */
struct Case
{
    Look look;
    Size size;
    juce::String picture;
};

/** Every look at every size, for one surface. */
std::vector<Case> everyLookAndSize (const char* surface)
{
    std::vector<Case> cases;

    for (const auto& look : { Look { "turquesa", false }, Look { "light", true } })
        for (const auto& size : { Size { 400, 240 }, Size { 1000, 600 } })
            cases.push_back ({ look, size, juce::String ("readable-") + surface + "-" + look.name + "-" + juce::String (size.width) });

    return cases;
}

class ReadableThemes : public PluginWindowTest
{
protected:
    void setUpOnDisplay() override
    {
        PluginWindowTest::setUpOnDisplay();

        // With a theme file, the theme menu has its heading.
        lightFile = writeTheme ("Claro.frtema", lightPalette(), "Claro");
    }

    /** The plug-in window, opened as a host opens it, in a case's theme, at its size. */
    void open (const Case& c)
    {
        close();

        if (c.look.light)
            ASSERT_TRUE (tema::applyThemeFile (UserSettings::instance(), lightFile));
        else
            tema::storeChosenTheme (UserSettings::instance(), {});

        ASSERT_NO_FATAL_FAILURE (openEditor ({ 40, 40 }, juce::Point<int> { c.size.width, c.size.height }));
        pumpFor (100);
    }

    juce::File lightFile;
};

} // namespace

TEST_F (ReadableThemes, ThemeMenuHeadingReadsInEveryTheme)
{
    for (const auto& c : everyLookAndSize ("menu"))
    {
        SCOPED_TRACE (c.picture.toStdString());
        ASSERT_NO_FATAL_FAILURE (open (c));
        tema::showThemeMenu (UserSettings::instance(), access->aboutZone(), {}, {});
        ASSERT_TRUE (pumpFor (2000, []
                              { return ! menuWindows().empty(); }));
        auto* menu = menuWindows().front();
        const auto image = tematest::picture (*menu);
        savePng (image, c.picture);

        // The heading is the first line of the menu; every line must read.
        const auto rows = lines (image, image.getBounds().reduced (2));
        ASSERT_GE (rows.size(), 4u) << "menu of " << menu->getWidth() << " × " << menu->getHeight();

        for (const auto& row : rows)
            EXPECT_GE (textContrast (image, row), readable) << "line at y " << row.getY();

        closeEverything();
    }
}

TEST_F (ReadableThemes, SelectedTypedTrimReadsInEveryTheme)
{
    for (const auto& c : everyLookAndSize ("entry"))
    {
        SCOPED_TRACE (c.picture.toStdString());
        ASSERT_NO_FATAL_FAILURE (open (c));
        access->showValueEntry();
        auto& field = access->valueEntry();
        ASSERT_TRUE (pumpFor (1000, [&]
                              { return field.hasKeyboardFocus (false); }));
        field.selectAll();
        pumpFor (100);

        const auto image = tematest::picture (*editor);
        savePng (image, c.picture);

        // The selection, and the selected text on it.
        const auto fieldArea = editor->getLocalArea (&field, field.getLocalBounds());
        const auto selection = extentOf (image, fieldArea, ui::tema::colour (ColourRole::texto)).reduced (0, 1);
        ASSERT_FALSE (selection.isEmpty()) << "no selection drawn";
        EXPECT_GT (selection.getWidth(), fieldArea.getWidth() / 6) << "the selection covers the text";
        EXPECT_GE (textContrast (image, selection), readable);
    }
}

TEST_F (ReadableThemes, ThemeEditorsPrefilledNameReadsInOneFont)
{
    for (const auto& c : everyLookAndSize ("theme-editor"))
    {
        SCOPED_TRACE (c.picture.toStdString());
        ASSERT_NO_FATAL_FAILURE (open (c));
        access->openThemeWindow();
        const auto windows = onDesktop<fam::VentanaTema>();
        ASSERT_EQ (windows.size(), 1u);
        auto* panel = dynamic_cast<tema::Editor*> (windows.front()->getContentComponent());
        ASSERT_NE (panel, nullptr);

        // The pointer out of the way: a swatch under it, left there by an earlier test on
        // this screen, would draw its hover outline.
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition ({ 0.0f, 0.0f });
        pumpFor (100);

        EditorTestAccess panelAccess (*panel);
        auto& field = panelAccess.nameField();
        const auto image = tematest::picture (*panel);
        savePng (image, c.picture);

        const auto area = panel->getLocalArea (&field, field.getLocalBounds()).reduced (3);
        EXPECT_GE (textContrast (image, area), readable);

        // Pre-filled and typed text alike: the field's bold font, in the text colour.
        field.setCaretPosition (field.getTotalNumChars());
        field.insertTextAtCaret (" x");
        EXPECT_EQ (field.getText(), c.look.light ? "Claro x" : "My theme x");
        field.setHighlightedRegion ({ 0, 1 });
        const auto firstLetter = field.getTextBounds ({ 0, 1 }).getBounds();
        field.setHighlightedRegion ({ field.getTotalNumChars() - 1, field.getTotalNumChars() });
        const auto lastLetter = field.getTextBounds ({ field.getTotalNumChars() - 1, field.getTotalNumChars() }).getBounds();
        EXPECT_EQ (firstLetter.getHeight(), lastLetter.getHeight());

        windows.front()->userTriedToCloseWindow();
        pumpFor (100);
    }
}

TEST_F (ReadableThemes, AboutBoxShowsWhichButtonHasTheFocusAndReads)
{
    for (const auto& c : everyLookAndSize ("about"))
    {
        SCOPED_TRACE (c.picture.toStdString());
        ASSERT_NO_FATAL_FAILURE (open (c));
        pressDragRelease (access->aboutZone(), { 20.0f, 20.0f }, {}, leftButton, leftButton);
        auto* box = waitForAlert();
        ASSERT_NE (box, nullptr);
        pumpFor (200);

        auto* focused = box->getButton (1);
        focused->grabKeyboardFocus();
        ASSERT_TRUE (pumpFor (1000, [&]
                              { return focused->hasKeyboardFocus (false); }));
        focused->repaint();
        pumpFor (100);

        const auto image = tematest::picture (*box);
        savePng (image, c.picture);

        // The ring: the accent colour along the focused button's edge, and not the other's.
        const auto accent = ui::tema::colour (ColourRole::acento);
        const auto edge = [&] (juce::Button* b)
        { return extentOf (image, box->getLocalArea (b, b->getLocalBounds()).removeFromLeft (3), accent); };
        EXPECT_FALSE (edge (focused).isEmpty()) << "no focus ring";
        EXPECT_TRUE (edge (box->getButton (0)).isEmpty());

        // Every line of the message and both captions.
        const auto buttonsTop = box->getLocalArea (focused, focused->getLocalBounds()).getY();

        for (const auto& row : lines (image, image.getBounds().withBottom (buttonsTop - 4).reduced (4)))
            EXPECT_GE (textContrast (image, row), readable) << "line at y " << row.getY();

        for (int i = 0; i < 2; ++i)
        {
            auto* button = box->getButton (i);
            EXPECT_GE (textContrast (image, box->getLocalArea (button, button->getLocalBounds()).reduced (4)), readable);
        }

        closeEverything();
    }
}

TEST_F (ReadableThemes, EveryThemeTheMenuOffersComesBackAfterCancelAndRestart)
{
    // Hand-made names beside the saved one: long ones, and ones the restore check refuses.
    const juce::String names[] = {
        juce::String::repeatedString ("L", 129) + ".frtema",
        juce::String::repeatedString ("M", 200) + ".frtema",
        "Dark, warm.frtema",
        " leading.frtema",
        "a#b.frtema",
        "Tema 2.frtema",
    };

    for (const auto& name : names)
        writeTheme (name, distinctPalette());

    // What the restore check would refuse is not offered.
    const auto offered = tema::listThemeFiles();
    juce::StringArray offeredNames;

    for (const auto& file : offered)
        offeredNames.add (file.getFileName());

    juce::StringArray expected;
    expected.addArray ({ juce::String ("Claro.frtema"), names[0], names[1], juce::String ("Tema 2.frtema") });
    EXPECT_EQ (offeredNames, expected);

    for (const auto& file : offered)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        ASSERT_TRUE (tema::applyThemeFile (UserSettings::instance(), file));

        // CANCEL in the theme editor.
        {
            tema::Editor panel (UserSettings::instance());

            // The name from the file, no longer than a user may type, shown from its start.
            auto& field = EditorTestAccess (panel).nameField();
            EXPECT_EQ (field.getText(), file.getFileNameWithoutExtension().substring (0, tema::maxThemeNameLength));
            EXPECT_EQ (field.getCaretPosition(), 0);

            tema::applyDefaultTheme();
            panel.cancel();
        }
        EXPECT_EQ (tema::currentThemeFile(), file.getFileName()) << "after a cancel";

        // A new window, as after a restart.
        tema::applyDefaultTheme();
        tema::restoreChosenTheme (UserSettings::instance());
        EXPECT_EQ (tema::currentThemeFile(), file.getFileName()) << "after a restart";
    }
}
