// SPDX-License-Identifier: AGPL-3.0-or-later
// The theme window, the About box, the theme menu and the colour picker in the plug-in's own
// editor, and the editor closed by the host while any of them is open.
#include "support/PluginWindowTest.h"

#include "ui/tema/ThemeMenu.h"
#include "ui/tema/VentanaTema.h"

using namespace tematest;

namespace
{
// Drives the real plug-in editor through its pop-up windows and checks what each does to the
// palette, and what is left when the editor closes first. The fixture opens an editor for each
// test; the tests then click the title zone or call the editor directly, and look up the resulting
// windows on the desktop. Palette, current theme file and generation counter are shared by the
// whole process, so they can still be read after close(). Much of the work arrives as messages, so
// the tests pump the message loop until a condition holds before they look at the result.
class PluginWindow : public PluginWindowTest
{
protected:
    void setUpOnDisplay() override
    {
        PluginWindowTest::setUpOnDisplay();
        open();
    }

    void open() { openEditor ({ 100, 100 }); }

    // Looked up afresh on each call, so a test sees the window that exists now and not one that
    // has been replaced. A second window records a failure but the first is still returned; with
    // none on the desktop the result is null.
    static fam::VentanaTema* themeWindow()
    {
        const auto windows = onDesktop<fam::VentanaTema>();
        EXPECT_LE (windows.size(), 1u);
        return windows.empty() ? nullptr : windows.front();
    }

    static tema::Editor* themePanel()
    {
        auto* window = themeWindow();
        return window != nullptr ? dynamic_cast<tema::Editor*> (window->getContentComponent()) : nullptr;
    }

    /** Clicks the title zone and presses "Themes" in the box that opens. */
    void openThemeMenuFromTitle()
    {
        auto& zone = access->aboutZone();
        pressDragRelease (zone, { 20.0f, 20.0f }, {}, leftButton, leftButton);
        auto* box = waitForAlert();
        ASSERT_NE (box, nullptr);
        box->getButton (0)->triggerClick();
        // triggerClick only posts a message, so neither the closing of the box nor the menu can be
        // seen until the loop has run. Both conditions are awaited together because the box has to
        // be gone as well.
        ASSERT_TRUE (pumpFor (2000, []
                              { return modalAlert() == nullptr && ! menuWindows().empty(); }));
    }
};
} // namespace

TEST_F (PluginWindow, TitleZoneOpensTheAboutBoxInTheLanguageOfTheMoment)
{
    // The same editor serves both passes, so the second one shows that the texts are chosen when
    // the box opens and not when the editor is built.
    for (const bool english : { true, false })
    {
        setEnglish (english);
        pressDragRelease (access->aboutZone(), { 20.0f, 20.0f }, {}, leftButton, leftButton);
        auto* box = waitForAlert();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getName(), "KAVRO 1.1.2");
        EXPECT_TRUE (box->getDescription().startsWith (english ? "KAVRO 1.1.2. Gain utility by Fenrothalume. Free.\n\n"
                                                               : "KAVRO 1.1.2. Utilidad de ganancia de Fenrothalume. Gratis.\n\n"));
        EXPECT_EQ (box->getButton (0)->getButtonText(), english ? "Themes" : "Temas");
        EXPECT_EQ (box->getButton (1)->getButtonText(), english ? "Close" : "Cerrar");
        EXPECT_TRUE (access->trimKnob().isCurrentlyBlockedByAnotherModalComponent());

        // The meter keeps running meanwhile.
        EXPECT_TRUE (editor->isTimerRunning());

        // Closing has to leave no menu and no theme window behind, unlike button 0. The wait also
        // keeps the next pass from finding this pass's box in waitForAlert().
        box->getButton (1)->triggerClick();
        ASSERT_TRUE (pumpFor (2000, []
                              { return modalAlert() == nullptr; }));
        EXPECT_TRUE (menuWindows().empty());
        EXPECT_EQ (themeWindow(), nullptr);
    }
}

TEST_F (PluginWindow, ThemesMenuAtTheTitleZoneRecoloursAndOpensTheThemeWindow)
{
    writeTheme ("Azul.frtema");
    openThemeMenuFromTitle();

    auto* menu = menuWindows().front();
    EXPECT_EQ (&menu->getLookAndFeel(), &access->lookAndFeel());
    EXPECT_LE (std::abs (menu->getScreenY() - access->aboutZone().getScreenBounds().getBottom()), 4);

    // A theme: the editor recolours at once, without waiting for its timer.
    ASSERT_TRUE (pickMenuItem (tema::buildThemeMenu (::Language::english, tema::listThemeFiles(), {}), tema::firstThemeFileResult));
    // Only one theme file was written, so the first theme-file result has to be Azul.
    ASSERT_TRUE (pumpFor (2000, []
                          { return tema::currentThemeFile() == "Azul.frtema"; }));
    EXPECT_EQ (access->lastSeenGeneration(), tema::generation());
    EXPECT_EQ (access->lookAndFeel().findColour (juce::PopupMenu::backgroundColourId), distinctPalette()[ColourRole::panel]);

    // The new-theme item: the theme window opens beside the editor, starting from Azul.
    openThemeMenuFromTitle();
    // The menu is built again with Azul as its third argument, where the first pick passed an
    // empty name, because a theme has been chosen in between.
    ASSERT_TRUE (pickMenuItem (tema::buildThemeMenu (::Language::english, tema::listThemeFiles(), "Azul.frtema"), tema::newThemeResult));
    ASSERT_TRUE (pumpFor (2000, []
                          { return themeWindow() != nullptr; }));
    EXPECT_EQ (themeWindow()->getName(), "KAVRO");
    EXPECT_EQ (themeWindow()->getBounds(), juce::Rectangle<int> (608, 100, 440, 300));
    ASSERT_NE (themePanel(), nullptr);
    // The field takes the file name without its extension: "Azul.frtema" gives "Azul".
    EXPECT_EQ (EditorTestAccess (*themePanel()).nameField().getText(), "Azul");

    savePng (picture (*themeWindow()), "theme-window");
}

TEST_F (PluginWindow, LiveColoursRefreshTheEditorAndSavingClosesTheWindow)
{
    editor->openThemeWindow();
    auto* panel = themePanel();
    ASSERT_NE (panel, nullptr);
    // Live edits and saving are told apart by this counter. Setting a role colour changes the
    // palette and refreshes the editor but leaves the counter alone; saving raises it by exactly
    // one.
    const int generation = tema::generation();

    panel->setRoleColour (static_cast<int> (ColourRole::panel), juce::Colour (0xff336699u));
    EXPECT_EQ (tema::generation(), generation);
    EXPECT_EQ (access->lookAndFeel().findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff336699u))
        << "the editor refreshed its look-and-feel at once";

    EditorTestAccess (*panel).nameField().setText ("Nuevo");
    // Saving takes the window off the desktop before it returns, so no pumping is needed here. The
    // checks that follow read the shared theme state and the editor, not the panel.
    EXPECT_TRUE (panel->save());
    EXPECT_EQ (themeWindow(), nullptr);
    EXPECT_EQ (tema::generation(), generation + 1);
    EXPECT_EQ (access->lastSeenGeneration(), generation + 1);
    EXPECT_EQ (storedChoice(), "Nuevo.frtema");
    EXPECT_TRUE (tema::themesFolder().getChildFile ("Nuevo.frtema").existsAsFile());

    // A second editor of the same process starts from the saved theme.
    close();
    open();
    EXPECT_EQ (tema::colour (ColourRole::panel), juce::Colour (0xff336699u));
}

TEST_F (PluginWindow, WindowCloseButtonAndCancelRestoreTheRememberedTheme)
{
    writeTheme ("Azul.frtema");
    ASSERT_TRUE (tema::applyThemeFile (UserSettings::instance(), tema::themesFolder().getChildFile ("Azul.frtema")));

    // Each pass starts from Azul again because the one before it restored it. If a restore failed,
    // the second pass would start from the red of the first.
    for (const bool byWindow : { true, false })
    {
        SCOPED_TRACE (byWindow ? "close button" : "CANCEL");
        editor->openThemeWindow();
        auto* panel = themePanel();
        ASSERT_NE (panel, nullptr);
        panel->setRoleColour (0, juce::Colour (0xffff0000u));
        // Read after the live edit, so the later difference of one belongs to the restore alone.
        const int generation = tema::generation();

        if (byWindow)
            themeWindow()->closeButtonPressed();
        else
            EditorTestAccess (*panel).cancelButton().triggerClick();

        ASSERT_TRUE (pumpFor (2000, []
                              { return themeWindow() == nullptr; }));
        EXPECT_EQ (tema::palette(), distinctPalette());
        EXPECT_EQ (tema::currentThemeFile(), "Azul.frtema");
        EXPECT_EQ (tema::generation(), generation + 1);
        EXPECT_EQ (access->lastSeenGeneration(), generation + 1);
    }
}

TEST_F (PluginWindow, OpeningAgainReplacesTheWindowWithoutRestoring)
{
    editor->openThemeWindow();
    themePanel()->setRoleColour (3, juce::Colour (0xff00ff00u));
    // A restore would raise the counter by one, as closing or cancelling does. An equal value
    // after the second opening therefore shows that the first window went without restoring, and
    // the green of role 3 (acento) is still in force.
    const int generation = tema::generation();

    editor->openThemeWindow();
    EXPECT_EQ (onDesktop<fam::VentanaTema>().size(), 1u);
    EXPECT_EQ (tema::generation(), generation);
    EXPECT_EQ (tema::colour (ColourRole::acento), juce::Colour (0xff00ff00u));
    EXPECT_EQ (EditorTestAccess (*themePanel()).workingTheme().colours[ColourRole::acento], juce::Colour (0xff00ff00u))
        << "the new panel starts from the live colours";
}

//==============================================================================
// The host closes the plug-in window while something is open.

TEST_F (PluginWindow, ClosedWithTheThemeWindowOpen)
{
    editor->openThemeWindow();
    themePanel()->setRoleColour (1, juce::Colour (0xff445566u));
    const int generation = tema::generation();

    // The live colour stays in the process-wide palette after the editor has gone. No theme was
    // chosen in this test, so the remembered one that the next editor brings back is turquesa.
    close();

    EXPECT_EQ (themeWindow(), nullptr);
    EXPECT_EQ (tema::generation(), generation) << "nothing is restored";
    EXPECT_EQ (tema::colour (ColourRole::panel), juce::Colour (0xff445566u));

    // The next editor restores the remembered theme.
    open();
    EXPECT_EQ (tema::palette(), tema::turquesa());
}

TEST_F (PluginWindow, ClosedWithAColourPickerOpen)
{
    editor->openThemeWindow();
    auto* panel = themePanel();
    auto& box = EditorTestAccess (*panel).openPicker (5);
    // The box is a desktop window of its own, so this pointer and the reference to the box are
    // still used after the editor has closed.
    auto* picker = dynamic_cast<tema::Editor::LivePicker*> (box.getChildComponent (0));
    ASSERT_NE (picker, nullptr);

    close();
    ASSERT_EQ (onDesktop<juce::CallOutBox>().size(), 1u) << "the call-out box outlives the editor";

    // The picker now has no editor behind it. The loop runs for a while so that a change message
    // still under way can arrive, and role 5 (texto) must keep its turquesa value.
    picker->setCurrentColour (juce::Colour (0xff010203u));
    pumpFor (200);
    EXPECT_EQ (tema::colour (ColourRole::texto), tema::turquesa()[ColourRole::texto]);

    // A click elsewhere closes it.
    box.inputAttemptWhenModal();
    EXPECT_TRUE (pumpFor (2000, []
                          { return onDesktop<juce::CallOutBox>().empty(); }));
}

TEST_F (PluginWindow, ClosedWithTheAboutBoxOpen)
{
    pressDragRelease (access->aboutZone(), { 20.0f, 20.0f }, {}, leftButton, leftButton);
    auto* box = waitForAlert();
    ASSERT_NE (box, nullptr);

    close();

    // Presses "Themes" once the editor that would show the menu is gone; the box has to close and
    // nothing else may open.
    box->getButton (0)->triggerClick();
    EXPECT_TRUE (pumpFor (2000, []
                          { return modalAlert() == nullptr; }));
    // The absence of a window gives no condition to wait for, so the loop runs for a fixed time in
    // which a late menu would show up.
    pumpFor (200);
    EXPECT_TRUE (menuWindows().empty());
    EXPECT_EQ (themeWindow(), nullptr);
}

TEST_F (PluginWindow, ClosedWithTheThemeMenuOpen)
{
    writeTheme ("Azul.frtema");
    openThemeMenuFromTitle();
    // Built while the editor is still open, so that it describes the menu on screen.
    const auto built = tema::buildThemeMenu (::Language::english, tema::listThemeFiles(), {});
    const int generation = tema::generation();

    close();

    // Whatever is picked now leads nowhere.
    if (! menuWindows().empty())
    {
        ASSERT_TRUE (pickMenuItem (built, tema::newThemeResult));
    }

    pumpFor (300);
    EXPECT_TRUE (menuWindows().empty());
    EXPECT_EQ (themeWindow(), nullptr);
    EXPECT_EQ (tema::generation(), generation);
}

TEST_F (PluginWindow, ThemeWindowIsDrawnAndWordedLikeThePluginWindow)
{
    editor->openThemeWindow();
    auto* panel = themePanel();
    ASSERT_NE (panel, nullptr);
    EditorTestAccess a (*panel);

    // The plug-in's look-and-feel draws the panel's controls, so SAVE takes the accent.
    EXPECT_EQ (&panel->getLookAndFeel(), &access->lookAndFeel());
    EXPECT_EQ (&a.nameField().getLookAndFeel(), &access->lookAndFeel());
    EXPECT_EQ (a.nameField().findColour (juce::TextEditor::backgroundColourId), tema::colour (ColourRole::placa));

    // A live change recolours the field as well as the plug-in window.
    panel->setRoleColour (static_cast<int> (ColourRole::placa), juce::Colour (0xff553311u));
    EXPECT_EQ (a.nameField().findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff553311u));

    // The language button of the plug-in window reaches the theme window at once: never two
    // languages side by side.
    a.nameField().setText ("Mio");
    editor->toggleLanguage();
    const auto spanish = [] (Text which)
    { return text (which, ::Language::spanish); };
    EXPECT_EQ (a.saveButton().getButtonText(), spanish (Text::themeSave));
    EXPECT_EQ (a.cancelButton().getButtonText(), spanish (Text::themeCancel));
    EXPECT_EQ (panel->getTitle(), spanish (Text::themeEditorTitle));
    // The typed name survives the switch, so the labels are changed in place without resetting the
    // field.
    EXPECT_EQ (a.nameField().getText(), "Mio");
    savePng (picture (*themeWindow()), "theme-window-es");

    editor->toggleLanguage();
    EXPECT_EQ (a.saveButton().getButtonText(), text (Text::themeSave, ::Language::english));
    EXPECT_EQ (a.swatch (0).getTitle(), text (Text::fondoLabel, ::Language::english));
}

TEST_F (PluginWindow, EscapeInTheThemeWindowRestoresTheRememberedTheme)
{
    writeTheme ("Azul.frtema");
    ASSERT_TRUE (tema::applyThemeFile (UserSettings::instance(), tema::themesFolder().getChildFile ("Azul.frtema")));
    const auto azul = tema::palette();

    editor->openThemeWindow();
    auto* panel = themePanel();
    ASSERT_NE (panel, nullptr);
    // A contrasting colour is certain to differ from Azul's own, so the comparison at the end
    // cannot pass unless something was restored.
    panel->setRoleColour (static_cast<int> (ColourRole::fondo), azul[ColourRole::fondo].contrasting());
    ASSERT_NE (tema::palette(), azul);

    auto* window = themeWindow();
    // The key press goes in through the native window, which has to exist first.
    ASSERT_TRUE (pumpFor (3000, [&]
                          { return window->getPeer() != nullptr; }));
    window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (pumpFor (2000, []
                          { return themeWindow() == nullptr; }));
    EXPECT_EQ (tema::palette(), azul);
    EXPECT_EQ (access->lastSeenGeneration(), tema::generation());
}

TEST_F (PluginWindow, AboutBoxKeepsItsSizeWhateverTheWindowSize)
{
    // The box is a window of its own on the desktop: it does not scale with the plug-in.
    std::vector<juce::Rectangle<int>> sizes;

    for (const int width : { 400, 1000 })
    {
        editor->setSize (width, width * 3 / 5);
        pressDragRelease (access->aboutZone(), { 20.0f, 20.0f }, {}, leftButton, leftButton);
        auto* box = waitForAlert();
        ASSERT_NE (box, nullptr);
        // The picture is taken only once the box uses the plug-in's look-and-feel, since its
        // drawing depends on it.
        ASSERT_TRUE (pumpFor (2000, [&]
                              { return &box->getLookAndFeel() == &access->lookAndFeel(); }));
        // The plug-in window and the box side by side, at their sizes on the screen.
        const auto window = editor->createComponentSnapshot (editor->getLocalBounds());
        const auto boxPicture = picture (*box);
        // Wide enough for both pictures with a gap of 10 pixels, and as high as the taller one.
        // With the editor at 400 by 240, the box is drawn from x = 410.
        juce::Image both (juce::Image::ARGB, window.getWidth() + 10 + boxPicture.getWidth(), juce::jmax (window.getHeight(), boxPicture.getHeight()), true, juce::SoftwareImageType());
        {
            juce::Graphics g (both);
            g.drawImageAt (window, 0, 0);
            g.drawImageAt (boxPicture, window.getWidth() + 10, 0);
        }
        savePng (both, "about-beside-window-" + juce::String (width));
        sizes.push_back (box->getLocalBounds());
        box->getButton (1)->triggerClick();
        ASSERT_TRUE (pumpFor (2000, []
                              { return modalAlert() == nullptr; }));
    }

    // One entry per editor width, 400 and 1000, each taken while its box was open.
    EXPECT_EQ (sizes[0], sizes[1]);
}
