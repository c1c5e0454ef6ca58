// SPDX-License-Identifier: AGPL-3.0-or-later
// The About box: its texts in both languages, its two buttons, and the theme menu behind the
// first one.
#include "support/TemaTestSupport.h"

#include "editor/AboutWindow.h"
#include "ui/tema/ThemeMenu.h"

using namespace tematest;

namespace
{
// The literal is cut after \xb1 because a hex escape takes in every hex digit that follows it, so
// "\xb124" would read as a single escape. The strings hold raw UTF-8 bytes and must go through
// utf8() before they are compared or shown.
const char* const englishMessage =
    "Gain utility by Fenrothalume. Free.\n\n\xc2\xb1"
    "24 dB TRIM, per-channel polarity, balance and mono sum, with the output true peak (BS.1770, 4\xc3\x97) so you know "
    "where you are. Click the meter to reset the maximum.";
const char* const spanishMessage =
    "Utilidad de ganancia de Fenrothalume. Gratis.\n\nTRIM de \xc2\xb1"
    "24 dB, polaridad por canal, balance y suma a mono, con el true peak de la salida (BS.1770, 4\xc3\x97) para saber "
    "d\xc3\xb3nde est\xc3\xa1s. Clic en el medidor para reiniciar el m\xc3\xa1ximo.";

// What the box must show in one language. The message is kept as raw bytes, while the two button
// labels are plain ASCII and can be compared with a juce::String directly.
struct LanguageCase
{
    bool english;
    const char* message;
    const char* themes;
    const char* close;
};

const LanguageCase languages[] = { { true, englishMessage, "Themes", "Close" }, { false, spanishMessage, "Temas", "Cerrar" } };

/** The title zone of an editor on the desktop, drawn by the plug-in's look-and-feel. */
class AboutBox : public TemaTest
{
protected:
    void SetUp() override
    {
        TemaTest::SetUp();

        // A skip in the base SetUp returns only from that function, so it has to be asked for
        // again here, or a window would be made for a test that does not run. TearDown still runs
        // after a skip and then finds desk null.
        if (IsSkipped())
            return;

        desk = std::make_unique<AnchorWindow>();
    }

    void TearDown() override
    {
        // Open boxes and menus go first: they use the look-and-feel that desk owns, so desk must
        // outlive them.
        closeEverything();
        desk.reset();
        TemaTest::TearDown();
    }

    // Opens the box and returns without waiting for it, so callers go on with waitForAlert(). The
    // language is set first because the box takes its button texts from the language in force. The
    // two callbacks only count their calls.
    void show (bool english)
    {
        setEnglish (english);
        showAboutBox (
            UserSettings::instance(), "KAVRO 1.1.2", utf8 (english ? englishMessage : spanishMessage), *desk->anchor, [this]
            { ++newThemes; },
            [this]
            { ++themeChanges; });
    }

    /** Presses a button of the open box as the user would, and lets the box go. */
    static void press (juce::AlertWindow& box, int index)
    {
        // triggerClick() posts the click as a message, so nothing happens until the message loop
        // is pumped. Once the wait ends the box may be deleted, and callers must not use their
        // reference again.
        box.getButton (index)->triggerClick();
        EXPECT_TRUE (pumpFor (2000, []
                              { return modalAlert() == nullptr; }));
    }

    std::unique_ptr<AnchorWindow> desk;
    // How often each callback of show() has run. GoogleTest makes a new fixture for each test, so
    // both start at zero.
    int newThemes = 0, themeChanges = 0;
};
} // namespace

TEST_F (AboutBox, OptionsInBothLanguages)
{
    for (const auto& l : languages)
    {
        const auto options = aboutBoxOptions (l.english ? Language::english : Language::spanish, "KAVRO 1.1.2", utf8 (l.message));
        EXPECT_EQ (options.getIconType(), juce::MessageBoxIconType::NoIcon);
        EXPECT_EQ (options.getTitle(), "KAVRO 1.1.2");
        EXPECT_EQ (options.getMessage(), utf8 (l.message));
        // An ASSERT, since the two lines below index the buttons.
        ASSERT_EQ (options.getNumButtons(), 2);
        EXPECT_EQ (options.getButtonText (0), l.themes);
        EXPECT_EQ (options.getButtonText (1), l.close);
        // With no parent the box gets a desktop window of its own, and with no associated
        // component it is not placed relative to the editor.
        EXPECT_EQ (options.getParentComponent(), nullptr);
        EXPECT_EQ (options.getAssociatedComponent(), nullptr);
    }
}

TEST_F (AboutBox, ShowsTitleMessageAndButtonsOfTheLanguageInForce)
{
    for (const auto& l : languages)
    {
        SCOPED_TRACE (l.themes);
        show (l.english);

        auto* box = waitForAlert();
        ASSERT_NE (box, nullptr) << "the box is open and modal";
        EXPECT_EQ (box->getName(), "KAVRO 1.1.2");
        EXPECT_EQ (box->getDescription(), "KAVRO 1.1.2. " + utf8 (l.message));
        EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::NoIcon);
        ASSERT_EQ (box->getNumButtons(), 2);
        EXPECT_EQ (box->getButton (0)->getButtonText(), l.themes);
        EXPECT_EQ (box->getButton (1)->getButtonText(), l.close);
        EXPECT_TRUE (box->isOnDesktop());

        // Clicks on the editor are kept away while it is open.
        EXPECT_TRUE (desk->anchor->isCurrentlyBlockedByAnotherModalComponent());

        // Placed as the framework places a box without an associated component: centred.
        const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        // Two pixels of slack, because halving an odd width or height rounds the centre.
        EXPECT_LE (box->getBounds().getCentre().getDistanceFrom (display.getCentre()), 2);

        savePng (picture (*box), juce::String ("about-") + (l.english ? "en" : "es"));

        // A language switch while it is open changes nothing in it.
        setEnglish (! l.english);
        EXPECT_EQ (box->getButton (0)->getButtonText(), l.themes);

        // Button 1 closes the box without opening the menu. It has to be gone before the next
        // pass, where waitForAlert() could otherwise find this one in the old language.
        press (*box, 1);
    }

    EXPECT_TRUE (menuWindows().empty());
    // Neither count can go below zero, so a sum of zero proves that neither callback ran.
    EXPECT_EQ (newThemes + themeChanges, 0);
}

TEST_F (AboutBox, CloseEscapeAndTheWindowsCloseDoNothingElse)
{
    // Each way takes an open box and returns once no alert is modal, so the checks in the loop
    // below are the same for all three.
    const std::function<void (juce::AlertWindow&)> ways[] = {
        [] (juce::AlertWindow& box)
        { press (box, 1); },
        [] (juce::AlertWindow& box)
        {
            // The call goes through Component's public interface, and virtual dispatch still
            // reaches the alert window's own handler.
            static_cast<juce::Component&> (box).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            EXPECT_TRUE (pumpFor (2000, []
                                  { return modalAlert() == nullptr; }));
        },
        [] (juce::AlertWindow& box)
        {
            static_cast<juce::Component&> (box).userTriedToCloseWindow();
            EXPECT_TRUE (pumpFor (2000, []
                                  { return modalAlert() == nullptr; }));
        },
    };

    int way = 0;

    for (const auto& close : ways)
    {
        SCOPED_TRACE (way++);
        show (true);
        auto* box = waitForAlert();
        ASSERT_NE (box, nullptr);
        close (*box);

        // A menu opened by mistake could arrive late, so it gets a little time before its absence
        // is checked.
        pumpFor (100);
        EXPECT_TRUE (menuWindows().empty());
        EXPECT_EQ (modalAlert(), nullptr);
        // No modal alert means only that the box has stopped being modal; a hidden leftover is
        // looked for among the desktop windows.
        EXPECT_TRUE (onDesktop<juce::AlertWindow>().empty()) << "the box is deleted";
        EXPECT_EQ (newThemes + themeChanges, 0);
        EXPECT_EQ (tema::generation(), 0);
        EXPECT_FALSE (tema::themesFolder().exists());
    }
}

TEST_F (AboutBox, TakesTheEditorsLookAndFeelAndThemeColours)
{
    for (const auto& language : languages)
    {
        SCOPED_TRACE (language.themes);
        show (language.english);
        auto* box = waitForAlert();
        ASSERT_NE (box, nullptr);
        // The look-and-feel is waited for, as it need not be in place when the box first becomes
        // modal. Addresses are compared: it must be the editor's own instance, not another of the
        // same type.
        EXPECT_TRUE (pumpFor (2000, [&]
                              { return &box->getLookAndFeel() == &desk->lookAndFeel; }));
        EXPECT_EQ (box->findColour (juce::AlertWindow::backgroundColourId), ui::tema::colour (ColourRole::panel));
        EXPECT_EQ (box->findColour (juce::AlertWindow::textColourId), ui::tema::colour (ColourRole::texto));
        pumpFor (100);
        savePng (picture (*box), juce::String ("about-themed-") + (language.english ? "en" : "es"));
        press (*box, 1);
    }
}

TEST_F (AboutBox, ThemesOpensTheMenuAtTheTitleZone)
{
    // The file has to exist before the menu is opened, because the menu lists the theme files it
    // finds.
    writeTheme ("Azul.frtema");
    show (true);
    ASSERT_NE (waitForAlert(), nullptr);
    press (*modalAlert(), 0);

    const auto menus = menuWindows();
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (&menus.front()->getLookAndFeel(), &desk->lookAndFeel);
    // The menu's top edge must meet the bottom edge of the title zone within 4 pixels: for a zone
    // ending at y = 60, from 56 to 64.
    EXPECT_LE (std::abs (menus.front()->getScreenY() - desk->anchor->getScreenBounds().getBottom()), 4);

    // Choosing a theme there recolours at once through on-theme-changed.
    ASSERT_TRUE (pickMenuItem (tema::buildThemeMenu (::Language::english, tema::listThemeFiles(), {}), tema::firstThemeFileResult));
    EXPECT_TRUE (pumpFor (2000, [this]
                          { return themeChanges == 1; }));
    EXPECT_EQ (tema::currentThemeFile(), "Azul.frtema");
    EXPECT_EQ (tema::palette(), distinctPalette());

    // And the new-theme item hands over to on-new-theme.
    show (false);
    ASSERT_NE (waitForAlert(), nullptr);
    press (*modalAlert(), 0);
    ASSERT_TRUE (pickMenuItem (tema::buildThemeMenu (::Language::spanish, tema::listThemeFiles(), "Azul.frtema"), tema::newThemeResult));
    EXPECT_TRUE (pumpFor (2000, [this]
                          { return newThemes == 1; }));
    // Still the one change from the first half: asking for a new theme does not count as changing
    // the theme.
    EXPECT_EQ (themeChanges, 1);
}

TEST_F (AboutBox, ThemesAfterTheEditorWasClosedDoesNothing)
{
    show (true);
    auto* box = waitForAlert();
    ASSERT_NE (box, nullptr);

    // Only the anchor goes; desk and its look-and-feel stay, so the open box can still be drawn
    // and pressed.
    desk->anchor.reset();
    press (*box, 0);

    pumpFor (200);
    EXPECT_TRUE (menuWindows().empty());
    EXPECT_EQ (newThemes + themeChanges, 0);
    EXPECT_EQ (tema::generation(), 0);

    // The same through the result handler directly.
    handleAboutResult (
        1, UserSettings::instance(), nullptr, [this]
        { ++newThemes; },
        [this]
        { ++themeChanges; });
    EXPECT_TRUE (menuWindows().empty());
}

TEST_F (AboutBox, ScreenReadersHearItsTitleAndKeysAloneWorkIt)
{
    // Escape closes it; Space or Return on a focused button presses that button.
    struct Case
    {
        const char* what;
        int focusedButton; // -1: none
        int key;
        bool opensMenu;
    };

    const Case cases[] = { { "Escape", -1, juce::KeyPress::escapeKey, false },
                           { "Space on Close", 1, juce::KeyPress::spaceKey, false },
                           { "Return on Close", 1, juce::KeyPress::returnKey, false },
                           { "Space on Themes", 0, juce::KeyPress::spaceKey, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        show (false);
        auto* box = waitForAlert();
        ASSERT_NE (box, nullptr);
        // Both conditions are needed below: the peer receives the key, and the framework makes
        // accessibility handlers only for components in a window.
        ASSERT_TRUE (pumpFor (2000, [&]
                              { return &box->getLookAndFeel() == &desk->lookAndFeel && box->getPeer() != nullptr; }));

        auto* handler = box->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::dialogWindow);
        EXPECT_EQ (handler->getTitle(), "KAVRO 1.1.2");

        for (int b = 0; b < 2; ++b)
        {
            auto* button = box->getButton (b);
            EXPECT_TRUE (button->getWantsKeyboardFocus());
            ASSERT_NE (button->getAccessibilityHandler(), nullptr);
            EXPECT_EQ (button->getAccessibilityHandler()->getTitle(), b == 0 ? "Temas" : "Cerrar");
        }

        if (c.focusedButton >= 0)
        {
            // Focus may arrive only after some messages, and a key sent earlier would go to
            // whatever held it before.
            box->getButton (c.focusedButton)->grabKeyboardFocus();
            ASSERT_TRUE (pumpFor (2000, [&]
                                  { return box->getButton (c.focusedButton)->hasKeyboardFocus (false); }));
        }

        // Through the box's peer, as the system delivers a key.
        box->getPeer()->handleKeyPress (juce::KeyPress (c.key));
        EXPECT_TRUE (pumpFor (2000, []
                              { return modalAlert() == nullptr; }));

        // The menu opens after the box has gone, so it is waited for. In the other cases its
        // absence is checked at once.
        if (c.opensMenu)
            EXPECT_TRUE (pumpFor (2000, []
                                  { return ! menuWindows().empty(); }))
                << "Themes opens the menu";
        else
            EXPECT_TRUE (menuWindows().empty());

        // The last case leaves a menu open, and a case that follows must start with none.
        closeEverything();
    }
}
