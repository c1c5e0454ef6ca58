// SPDX-License-Identifier: AGPL-3.0-or-later
// The theme window: its title, its place beside the plug-in, its background, its timer and
// its close button.
#include "support/TemaTestSupport.h"

#include "plugin/KavroAudioProcessor.h"
#include "ui/TurquesaLookAndFeel.h"
#include "ui/tema/VentanaTema.h"

using namespace tematest;
using fam::VentanaTema;

namespace
{
using R = juce::Rectangle<int>;

// Drives a real VentanaTema on the display and checks where it opens, what it shows, how it
// follows the panel's colour and how it goes away. The fixture builds a PluginEditor and a
// tema::Editor; openWindow() then joins them in a window whose close callback counts in closes and
// destroys the window. Tests that send keys call openWithFocusOn() first, because key() goes
// through the window's peer to whichever child has the focus. Closing by Escape arrives through
// the message loop, so those tests pump it before they look at closes.
class ThemeWindow : public TemaTest
{
protected:
    void setUpOnDisplay() override
    {
        // The window beside a plug-in at x 100 spans 608 to 1048, so the display must be wide
        // enough for it. A narrower one stops here, before either editor is built.
        const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        ASSERT_GE (area.getWidth(), 1200) << "the virtual screen is 1280 × 1024";
        pluginEditor = std::make_unique<PluginEditor> (processor);
        themeEditor = std::make_unique<tema::Editor> (UserSettings::instance());
    }

    // The window goes first because it shows themeEditor without owning it and was built from a
    // reference to pluginEditor. Both editors are gone before the base class cleans up, and the
    // processor, a plain member, outlives the plug-in's editor.
    void TearDown() override
    {
        window.reset();
        themeEditor.reset();
        pluginEditor.reset();
        TemaTest::TearDown();
    }

    void openWindow()
    {
        // The callback captures the fixture, not the window, so it can destroy the window that
        // called it. The reset comes last, and a test that sees closes rise also finds window
        // null.
        window = std::make_unique<VentanaTema> (*themeEditor, *pluginEditor, [this]
                                                {
            ++closes;
            window.reset(); });
    }

    /** Opens the window and gives the keyboard focus to one of the panel's children, as the
        user's window manager and a click would. */
    ::testing::AssertionResult openWithFocusOn (juce::Component& child)
    {
        openWindow();

        // The peer must exist before key() can use it, and a component can take the keyboard focus
        // only while it is showing.
        if (! pumpFor (3000, [this]
                       { return window->getPeer() != nullptr && window->isShowing(); }))
            return ::testing::AssertionFailure() << "the window did not show";

        window->toFront (true);
        child.grabKeyboardFocus();

        // With false, focus on a child of this component does not count: the control itself must
        // have it.
        if (! pumpFor (3000, [&child]
                       { return child.hasKeyboardFocus (false); }))
            return ::testing::AssertionFailure() << "no focus for " << child.getTitle();

        return ::testing::AssertionSuccess();
    }

    /** A key as the framework delivers it: to the focused component, then up its parents. */
    void key (const juce::KeyPress& k)
    {
        // The assertion leaves only this helper; the calling test goes on. It matters after a
        // close, when the callback has already emptied window.
        ASSERT_NE (window, nullptr);
        window->getPeer()->handleKeyPress (k);
    }

    // Members are destroyed in reverse order, so the processor must stay above the editor built on
    // it, and the window below both editors.
    KavroAudioProcessor processor;
    std::unique_ptr<PluginEditor> pluginEditor;
    std::unique_ptr<tema::Editor> themeEditor;
    std::unique_ptr<VentanaTema> window;
    int closes = 0;
};
} // namespace

TEST_F (ThemeWindow, PlacementTriesRightThenLeftThenTheCornerAndStaysOnTheDisplay)
{
    struct Case
    {
        const char* what;
        R plugin;
        std::optional<R> userArea;
        R expected;
    };

    // The expected places follow from a gap of 8 beside the plug-in and an inset of 10 in its
    // corner. In the first case x is 100 + 500 + 8 = 608 and y is 400 - 300 = 100, which levels
    // the bottoms. One pixel less of display rules out the right, as 608 + 440 = 1048 is over
    // 1047; the left would start at -348, so the corner is used: 600 - 10 - 440 = 150 and 400 - 10
    // - 300 = 90.
    const Case cases[] = {
        { "right, bottoms level", { 100, 100, 500, 300 }, R { 0, 0, 1920, 1040 }, { 608, 100, 440, 300 } },
        { "right, exactly fits", { 100, 100, 500, 300 }, R { 0, 0, 1048, 1000 }, { 608, 100, 440, 300 } },
        { "one pixel short on the right, no room on the left", { 100, 100, 500, 300 }, R { 0, 0, 1047, 1000 }, { 150, 90, 440, 300 } },
        { "left", { 1400, 100, 500, 300 }, R { 0, 0, 1920, 1040 }, { 952, 100, 440, 300 } },
        { "plug-in fills the display: its corner", { 0, 0, 1920, 1040 }, R { 0, 0, 1920, 1040 }, { 1470, 730, 440, 300 } },
        { "corner above the display: pushed down", { 0, 0, 500, 300 }, R { 0, 0, 800, 600 }, { 50, 0, 440, 300 } },
        { "too low on the right: the corner, pushed down", { 100, 0, 500, 200 }, R { 0, 0, 1920, 1040 }, { 150, 0, 440, 300 } },
        { "corner below the task bar: pulled up", { 1000, 900, 500, 300 }, R { 0, 0, 1500, 1000 }, { 1050, 700, 440, 300 } },
        { "second display to the right", { 2000, 200, 500, 300 }, R { 1920, 0, 1280, 1000 }, { 2508, 200, 440, 300 } },
        { "display left of the main one", { -1300, 100, 500, 300 }, R { -1280, 0, 1280, 1024 }, { -792, 100, 440, 300 } },
        { "display smaller than the window", { 0, 0, 400, 250 }, R { 0, 0, 400, 250 }, { 0, 0, 400, 250 } },
        { "no display: inside the plug-in, pushed down to its top", { 100, 100, 500, 300 }, std::nullopt, { 150, 100, 440, 300 } },
        { "no display, small plug-in", { 50, 60, 100, 100 }, std::nullopt, { 50, 60, 100, 100 } },
        { "no display, plug-in wider than the window", { 0, 0, 1000, 200 }, std::nullopt, { 550, 0, 440, 200 } },
    };

    // The label is printed on failure, since the loop reports the same source line for every case.
    for (const auto& c : cases)
        EXPECT_EQ (VentanaTema::placeBeside (c.plugin, 440, 300, c.userArea), c.expected) << c.what;
}

TEST_F (ThemeWindow, TitleIsThePluginsNameUnlessTheEditorIsWrapped)
{
    // With nothing above it, the plug-in's editor is its own outermost parent, which gives the
    // plug-in's name.
    EXPECT_EQ (VentanaTema::titleFor (*pluginEditor), "KAVRO");

    juce::Component inside;
    // The child is never made visible: being a child is enough for the lookup.
    pluginEditor->addChildComponent (inside);
    EXPECT_EQ (VentanaTema::titleFor (inside), "KAVRO") << "the outermost parent counts";

    juce::Component wrapper;
    wrapper.addChildComponent (*pluginEditor);
    EXPECT_EQ (VentanaTema::titleFor (*pluginEditor), "Fenrothalume");
    // Takes the fixture's editor out of the local wrapper, so that it leaves the test without a
    // parent.
    wrapper.removeChildComponent (pluginEditor.get());
    pluginEditor->removeChildComponent (&inside);

    juce::Component plain;
    EXPECT_EQ (VentanaTema::titleFor (plain), "Fenrothalume");
}

TEST_F (ThemeWindow, OpensBesideThePluginAndShowsTheEditorWithoutOwningIt)
{
    // Puts the editor on the desktop at a known place, so the window's position can be worked out
    // in screen coordinates.
    pluginEditor->setTopLeftPosition (100, 100);
    pluginEditor->addToDesktop (0);
    pluginEditor->setVisible (true);

    // Whatever size and transform the panel had, the window shows it at 440 × 300.
    themeEditor->setTransform (juce::AffineTransform::scale (2.0f));
    themeEditor->setBounds (30, 30, 100, 100);
    openWindow();

    EXPECT_EQ (window->getName(), "KAVRO");
    // The x of 608 is 100 + 500 + 8, for a plug-in's editor 500 wide, and the y of 100 levels the
    // two bottoms at 400.
    EXPECT_EQ (window->getBounds(), R (608, 100, 440, 300));
    EXPECT_EQ (window->getContentComponent(), themeEditor.get());
    EXPECT_EQ (themeEditor->getBounds(), R (0, 0, 440, 300));
    EXPECT_TRUE (themeEditor->getTransform().isIdentity());
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_FALSE (window->isResizable());

    // The flags are a bit mask, so each button is tested by its own bit: close is present,
    // minimise, maximise and resize are not.
    const int flags = window->getDesktopWindowStyleFlags();
    EXPECT_TRUE (flags & juce::ComponentPeer::windowHasCloseButton);
    EXPECT_FALSE (flags & juce::ComponentPeer::windowHasMinimiseButton);
    EXPECT_FALSE (flags & juce::ComponentPeer::windowHasMaximiseButton);
    EXPECT_FALSE (flags & juce::ComponentPeer::windowIsResizable);

    EXPECT_TRUE (window->isTimerRunning());
    EXPECT_EQ (window->getTimerInterval(), 250);

    // Its background is the panel's colour from the start.
    EXPECT_EQ (window->getBackgroundColour(), tema::colour (ColourRole::panel));
    EXPECT_TRUE (window->isOpaque());

    // Dragging in the window leaves the panel where it is.
    pressDragRelease (*themeEditor, { 10.0f, 10.0f }, { { 200.0f, 150.0f } }, leftButton, leftButton);
    // The press at (10, 10) lands on the panel itself, left of and above this swatch, so no
    // control takes the drag.
    EXPECT_EQ (EditorTestAccess (*themeEditor).swatch (0).getBounds(), R (20, 50, 44, 26));

    // Closing takes the content away without deleting it.
    window.reset();
    ASSERT_NE (themeEditor, nullptr);
    // Without a parent the panel is free for another window, which the tests that open several in
    // turn depend on.
    EXPECT_EQ (themeEditor->getParentComponent(), nullptr);
    EXPECT_FALSE (themeEditor->isOnDesktop());
}

TEST_F (ThemeWindow, WrappedEditorGivesTheMakersNameAndTheWrappersPlace)
{
    juce::Component wrapper;
    wrapper.setBounds (700, 300, 520, 340);
    pluginEditor->setTopLeftPosition (10, 30);
    wrapper.addAndMakeVisible (*pluginEditor);
    wrapper.addToDesktop (0);
    wrapper.setVisible (true);

    openWindow();
    // The wrapper is now the outermost parent, so the title no longer comes from the plug-in's
    // editor.
    EXPECT_EQ (window->getName(), "Fenrothalume");

    // No room on the right of the wrapper on a 1280 wide screen, room on its left.
    EXPECT_EQ (window->getBounds(), R (252, 340, 440, 300));

    window.reset();
    wrapper.removeChildComponent (pluginEditor.get());
}

TEST_F (ThemeWindow, TimerFollowsTheLiveColourOfThePanel)
{
    openWindow();
    ASSERT_EQ (window->getBackgroundColour(), tema::turquesa()[ColourRole::panel]);

    themeEditor->setRoleColour (static_cast<int> (ColourRole::panel), juce::Colour (0xff224466u));
    EXPECT_EQ (window->getBackgroundColour(), tema::turquesa()[ColourRole::panel]) << "only at the next tick";
    // Called directly in place of waiting 250 ms. No message loop runs between these steps, so the
    // real timer cannot change the colour in between.
    window->timerCallback();
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff224466u));

    // Other roles leave the sampled point alone.
    themeEditor->setRoleColour (static_cast<int> (ColourRole::fondo), juce::Colour (0xff00ff00u));
    window->timerCallback();
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff224466u));

    // A content of 8 pixels or narrower is not sampled.
    themeEditor->setSize (8, 300);
    // The panel changes colour while it is too narrow to sample, so the old colour below shows
    // that the tick took nothing.
    themeEditor->setRoleColour (static_cast<int> (ColourRole::panel), juce::Colour (0xff8800ffu));
    window->timerCallback();
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff224466u));

    // The point lies outside a content 9 pixels wide: no sample.
    themeEditor->setSize (9, 300);
    themeEditor->setTopLeftPosition (0, 0);
    window->timerCallback();
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff224466u));

    // Back at full width the next tick picks up the colour set earlier, which shows that the
    // skipped ticks did not stop the timer.
    themeEditor->setSize (440, 300);
    window->timerCallback();
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff8800ffu));
    EXPECT_TRUE (window->isTimerRunning());
}

TEST_F (ThemeWindow, CloseButtonCallsOnCloseWhichMayDestroyTheWindow)
{
    openWindow();
    // The window is destroyed while its own method is on the stack, so that method must not touch
    // its members after the callback.
    window->closeButtonPressed();
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (window, nullptr);
    EXPECT_EQ (themeEditor->getParentComponent(), nullptr);

    // Without a callback the button does nothing.
    window = std::make_unique<VentanaTema> (*themeEditor, *pluginEditor, nullptr);
    window->closeButtonPressed();
    EXPECT_NE (window, nullptr);
}

TEST_F (ThemeWindow, EscapeClosesTheWindowFromTheMessageLoop)
{
    openWindow();
    // False leaves the key unhandled, so it can travel on to other components; Escape is claimed
    // with true.
    EXPECT_FALSE (window->keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Still zero when keyPressed() returns: the callback destroys the window, so it is left to the
    // message loop, after the key has been dealt with.
    EXPECT_EQ (closes, 0);
    EXPECT_TRUE (pumpUntil (1000, [this]
                            { return closes == 1; }));
    EXPECT_EQ (window, nullptr);
}

//==============================================================================
// Keyboard and screen readers

TEST_F (ThemeWindow, KeysAloneReachEveryControlAndShowTheFocusRing)
{
    // Declared before the scoped setter, so it is destroyed after it and the panel is not left
    // with a dead look and feel.
    ui::TurquesaLookAndFeel lookAndFeel;
    ScopedLookAndFeel themed (*themeEditor, lookAndFeel);
    EditorTestAccess a (*themeEditor);
    const auto focused = []
    { return juce::Component::getCurrentlyFocusedComponent(); };

    const auto order = tabOrder (a);

    ASSERT_TRUE (openWithFocusOn (a.swatch (0)));

    // Runs one step past the last index to check the wrap: with 5 controls the fifth Tab expects
    // order[5 % 5], the first again.
    for (size_t i = 1; i <= order.size(); ++i)
    {
        key (juce::KeyPress (juce::KeyPress::tabKey));
        EXPECT_EQ (focused(), order[i % order.size()]) << "after Tab number " << i;
    }

    // The test comes before the decrement, so the unsigned index visits size - 1 down to 0 and
    // stops without wrapping. The first Shift+Tab goes from the first control back to the last.
    for (size_t i = order.size(); i-- > 0;)
    {
        key (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
        EXPECT_EQ (focused(), order[i]) << "after Shift+Tab back to " << i;
    }

    // Keys brought the focus to the first swatch: it wears the ring, in the accent colour.
    ASSERT_EQ (focused(), &a.swatch (0));
    EXPECT_EQ (a.ringedControl(), &a.swatch (0));

    for (const bool english : { true, false })
    {
        setEnglish (english);
        // The language setting alone does not redraw the captions; the panel takes its texts again
        // here, before the picture.
        themeEditor->refreshTexts();
        const auto image = picture (*themeEditor);
        savePng (image, juce::String ("theme-editor-focus-") + (english ? "en" : "es"));
        // A swatch at (20, 50, 44, 26) grows to (18, 48, 48, 30), so the pixel read is (18, 63),
        // halfway down the ring's left edge and outside the swatch's own fill.
        const auto ring = a.swatch (0).getBounds().expanded (2);
        EXPECT_TRUE (colourNear (image.getPixelAt (ring.getX(), ring.getCentreY()), tema::colour (ColourRole::acento), 60));

        // SAVE's caption is drawn in the accent colour, as its "colour" property asks.
        const auto save = a.saveButton().getBounds();
        // Letters have blended edges and their shape changes with the language, so near matches
        // are counted over the whole button in place of testing one pixel.
        int accentPixels = 0;

        for (int y = save.getY(); y < save.getBottom(); ++y)
            for (int x = save.getX(); x < save.getRight(); ++x)
                if (colourNear (image.getPixelAt (x, y), tema::colour (ColourRole::acento), 40))
                    ++accentPixels;

        EXPECT_GT (accentPixels, 20);
    }

    // A press hides the ring; the name field never wears one (it shows its own outline).
    pressDragRelease (*themeEditor, { 300.0f, 20.0f }, {}, leftButton, leftButton);
    EXPECT_EQ (a.ringedControl(), nullptr);
    a.nameField().grabKeyboardFocus();
    // A key typed in the name field brings no ring back; the Tab that moves on to the folder
    // button does.
    key (juce::KeyPress (juce::KeyPress::endKey));
    EXPECT_EQ (a.ringedControl(), nullptr);
    key (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_EQ (a.ringedControl(), &a.folderButton());
}

TEST_F (ThemeWindow, SpaceAndReturnPressTheButtons)
{
    EditorTestAccess a (*themeEditor);
    // Counts the panel's own onClose, which is separate from the window's callback and its closes.
    int editorCloses = 0;
    themeEditor->onClose = [&]
    { ++editorCloses; };

    for (const int k : { (int) juce::KeyPress::spaceKey, (int) juce::KeyPress::returnKey })
    {
        SCOPED_TRACE (k);
        // Emptied for each key, so that a size of 1 means this press and not the one from the pass
        // before.
        openedFolders.clear();
        ASSERT_TRUE (openWithFocusOn (a.folderButton()));
        key (juce::KeyPress (k));
        EXPECT_TRUE (pumpFor (2000, [this]
                              { return openedFolders.size() == 1; }));

        a.cancelButton().grabKeyboardFocus();
        // This count is not reset between keys, so each pass compares with the value just before
        // its own press.
        const int before = editorCloses;
        key (juce::KeyPress (k));
        EXPECT_TRUE (pumpFor (2000, [&]
                              { return editorCloses == before + 1; }));
        // Needed before the next pass: openWindow() builds the new window before the assignment
        // deletes the old one, and both would hold the same panel.
        window.reset();
    }
}

TEST_F (ThemeWindow, EscapeFromAnyControlClosesTheWindowLikeItsCloseButton)
{
    EditorTestAccess a (*themeEditor);
    int expectedCloses = 0;

    // A swatch, a text field and a button each handle keys in their own way, and none may keep
    // Escape to itself. The casts give the list one element type.
    for (auto* control : { (juce::Component*) &a.swatch (3), (juce::Component*) &a.nameField(), (juce::Component*) &a.saveButton() })
    {
        SCOPED_TRACE (control->getTitle());
        ASSERT_TRUE (openWithFocusOn (*control));
        key (juce::KeyPress (juce::KeyPress::escapeKey));
        ++expectedCloses;
        EXPECT_TRUE (pumpFor (2000, [&]
                              { return closes == expectedCloses; }));
        // An empty window here also lets the next pass open a new one on the same panel.
        EXPECT_EQ (window, nullptr);
    }

    EXPECT_TRUE (tema::themesFolder().findChildFiles (juce::File::findFiles, false, "*").isEmpty()) << "nothing saved";
}

TEST_F (ThemeWindow, ScreenReadersHearTheWindowThePanelAndEveryControlInTheLanguageOfTheLastRefresh)
{
    using Role = juce::AccessibilityRole;
    EditorTestAccess a (*themeEditor);
    // Typed text must survive each refresh; it is read back below in every language.
    a.nameField().setText ("Mine");

    // Each role gets its own colour, so a swatch that reports another role's value fails.
    for (int i = 0; i < numColourRoles; ++i)
        themeEditor->setRoleColour (i, distinctPalette().colours[static_cast<size_t> (i)]);

    openWindow();
    // A component has no accessibility handler until it sits in a window with a native peer.
    ASSERT_TRUE (pumpFor (3000, [this]
                          { return window->getPeer() != nullptr; }));

    for (const auto language : languageCycle)
    {
        const auto t = [language] (Text which)
        { return text (which, language); };
        const auto panelTitle = t (Text::themeEditorTitle);
        SCOPED_TRACE (panelTitle);
        UserSettings::instance().setLanguage (language);
        themeEditor->refreshTexts();

        auto* windowHandler = window->getAccessibilityHandler();
        ASSERT_NE (windowHandler, nullptr);
        EXPECT_EQ (windowHandler->getRole(), Role::window);
        // The two bytes are the UTF-8 form of the middle dot, placed between the plug-in's name
        // and the panel's title.
        EXPECT_EQ (windowHandler->getTitle(), utf8 ("KAVRO \xc2\xb7 ") + panelTitle);

        auto* panel = themeEditor->getAccessibilityHandler();
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->getRole(), Role::group);
        EXPECT_EQ (panel->getTitle(), panelTitle);

        for (int i = 0; i < numColourRoles; ++i)
        {
            auto* h = a.swatch (i).getAccessibilityHandler();
            ASSERT_NE (h, nullptr);
            EXPECT_EQ (h->getRole(), Role::button);
            EXPECT_EQ (h->getTitle(), colourRoleLabel (allColourRoles[static_cast<size_t> (i)], language)) << i;
            ASSERT_NE (h->getValueInterface(), nullptr);
            EXPECT_TRUE (h->getValueInterface()->isReadOnly());
            // With false the alpha is left out: 0xff224466 reads as "#224466".
            EXPECT_EQ (h->getValueInterface()->getCurrentValueAsString(),
                       "#" + distinctPalette().colours[static_cast<size_t> (i)].toDisplayString (false))
                << i;
            EXPECT_TRUE (h->getActions().contains (juce::AccessibilityActionType::press));
        }

        auto* field = a.nameField().getAccessibilityHandler();
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getRole(), Role::editableText);
        EXPECT_EQ (field->getTitle(), t (Text::themeNameCaption));
        EXPECT_EQ (a.nameField().getText(), "Mine");

        // Paired by index with captions: both arrays and the loop's bound of 3 must change
        // together.
        juce::TextButton* buttons[] = { &a.saveButton(), &a.cancelButton(), &a.folderButton() };
        const Text captions[] = { Text::themeSave, Text::themeCancel, Text::themeFolder };

        for (int b = 0; b < 3; ++b)
        {
            auto* h = buttons[b]->getAccessibilityHandler();
            ASSERT_NE (h, nullptr);
            EXPECT_EQ (h->getRole(), Role::button);
            EXPECT_EQ (h->getTitle(), t (captions[b]));
            EXPECT_EQ (buttons[b]->getButtonText(), t (captions[b]));
        }
    }

    // The accent swatch reads as the colour's hexadecimal code.
    EXPECT_EQ (a.swatch (3).getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(),
               "#" + distinctPalette()[ColourRole::acento].toDisplayString (false));
}
