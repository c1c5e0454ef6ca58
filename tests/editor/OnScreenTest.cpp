// SPDX-License-Identifier: AGPL-3.0-or-later
// The real thing on a (virtual) screen: the built Standalone application started, its window
// captured and closed as a window manager closes it; and the editor in a window of this
// process, driven through its window's own input path (typed trim entry with real keyboard
// focus, tooltips with a real mouse pointer). These tests skip themselves unless
// KAVRO_TEST_ON_SCREEN is set: ctest's editor.on_screen entry runs them under xvfb-run.
#include "support/StandaloneApp.h"
#include "support/XScreen.h"

using namespace edtest;

namespace
{
TEST (StandaloneOnScreen, WindowShowsTheEditorAndClosesCleanly)
{
    if (! xscreen::available())
        GTEST_SKIP() << "on-screen test: ctest runs it under xvfb-run (editor.on_screen)";

    // The window-manager atoms must exist before the application looks them up.
    xscreen::prepare();

    StandaloneApp app;
    ASSERT_TRUE (app.start());

    const auto shot = app.capture();
    ASSERT_TRUE (testsupport::writePng (shot, renderFile ("standalone_window")));

    const auto editorArea = app.editorArea();
    ASSERT_TRUE (shot.getBounds().contains (editorArea)) << editorArea.toString();
    const auto at = [&] (int x, int y)
    { return shot.getPixelAt (editorArea.getX() + x, editorArea.getY() + y); };
    const auto palette = ui::tema::turquesa();

    EXPECT_TRUE (colourNear (at (300, 3), palette[ColourRole::panel], 0));
    EXPECT_TRUE (colourNear (at (300, 277), palette[ColourRole::panel], 0));
    EXPECT_TRUE (colourNear (at (300, 55), palette[ColourRole::fondo], 0));
    EXPECT_TRUE (colourNear (at (415, 150), palette[ColourRole::placa], 0));
    EXPECT_TRUE (colourNear (at (377, 240), palette[ColourRole::placa], 0));
    EXPECT_TRUE (colourNear (at (64, 208), palette[ColourRole::placa], 0));

    ASSERT_TRUE (app.quit());
    EXPECT_FALSE (app.output.contains ("Leaked objects")) << app.output;
    EXPECT_FALSE (app.output.contains ("JUCE Assertion")) << app.output;
}

/** The editor in a window of its own on the screen, at 1000 × 600. */
class EditorOnScreen : public EditorScreenTest
{
protected:
    void SetUp() override
    {
        EditorScreenTest::SetUp();

        if (IsSkipped())
            return;

        xscreen::movePointerTo ({ 1200, 900 });
        open (2, true);
        editor->setSize (1000, 600);
        editor->setTopLeftPosition (20, 20);
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
        ASSERT_TRUE (pumpUntil (5000, [this]
                                { return editor->isShowing() && editor->getPeer() != nullptr; }));
        editor->toFront (true);
        ASSERT_TRUE (pumpUntil (5000, []
                                { return juce::Process::isForegroundProcess(); }));
        pumpUntil (200);
        onScreen = true;
    }

    void TearDown() override
    {
        if (onScreen)
            editor->removeFromDesktop();

        EditorTest::TearDown();
    }

    /** A press and release at a canvas point, through the window's own mouse input. */
    void click (juce::Point<float> canvasPoint)
    {
        auto* peer = editor->getPeer();
        const auto p = canvasPoint * 2.0f;
        const auto now = juce::Time::currentTimeMillis() + clickTime;
        clickTime += 30;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now + 10);
    }

    void doubleClick (juce::Point<float> canvasPoint)
    {
        click (canvasPoint);
        click (canvasPoint);
        pumpUntil (50);
    }

    void typeKeys (const juce::String& text)
    {
        for (auto c : text)
            editor->getPeer()->handleKeyPress (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
    }

    /** A key as the window gets it from the keyboard: down, pressed, up. */
    void key (const juce::KeyPress& k)
    {
        auto* peer = editor->getPeer();
        peer->handleKeyUpOrDown (true);
        peer->handleKeyPress (k);
        peer->handleKeyUpOrDown (false);
    }

    juce::Image screenshot (const juce::String& name)
    {
        pumpUntil (150);
        const auto image = xscreen::captureScreen (editor->getScreenBounds());
        EXPECT_TRUE (testsupport::writePng (image, renderFile (name)));
        return image;
    }

    bool onScreen = false;
    juce::int64 clickTime = 0;
};

TEST_F (EditorOnScreen, TypedEntryTakesTheFocusSelectsEverythingAndAppliesReturn)
{
    auto& field = access->valueEntry();
    processor->trimParam.setValueNotifyingHost (processor->trimParam.convertTo0to1 (-3.5f));
    pumpUntil (50);

    // A single click on the value row does nothing; a double-click opens the field.
    click ({ 116.0f, 208.0f });
    pumpUntil (500);
    EXPECT_FALSE (field.isVisible());

    doubleClick ({ 116.0f, 208.0f });
    ASSERT_TRUE (pumpUntil (1000, [&]
                            { return field.hasKeyboardFocus (true); }));
    EXPECT_TRUE (field.isVisible());
    EXPECT_EQ (field.getText(), juce::String::fromUTF8 ("\xe2\x88\x92"
                                                        "3,50"));
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, field.getText().length()));

    const auto open = screenshot ("typed_entry_open");
    EXPECT_TRUE (colourNear (open.getPixelAt (130, 400), role (ColourRole::placa), 0)); // plate around the field

    // The first key replaces the whole text.
    ParameterRecorder host (processor->trimParam);
    typeKeys ("6,5");
    EXPECT_EQ (field.getText(), "6,5");
    editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil (1000, [&]
                            { return ! field.isVisible(); }));
    EXPECT_EQ (processor->trimParam.get(), 6.5f);
    EXPECT_EQ (host.gestureStarts, 1);
    EXPECT_EQ (host.gestureEnds, 1);
    EXPECT_TRUE (access->trimKnob().hasKeyboardFocus (false)) << "the focus goes back to TRIM";

    screenshot ("typed_entry_applied");
}

TEST_F (EditorOnScreen, TypedEntryClosesWithoutChangeOnEscapeAndWhenFocusMovesAway)
{
    auto& field = access->valueEntry();
    const auto openField = [&] (juce::Point<float> where)
    {
        doubleClick (where);
        return pumpUntil (1000, [&]
                          { return field.hasKeyboardFocus (true); });
    };

    // Escape. (Opened from the knob: a press on a knob is a gesture of its own, so the host
    // is watched only from the moment the field is open.)
    ASSERT_TRUE (openField ({ 116.0f, 136.0f }));
    {
        ParameterRecorder host (processor->trimParam);
        typeKeys ("12");
        editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_TRUE (pumpUntil (1000, [&]
                                { return ! field.isVisible(); }));
        EXPECT_EQ (host.gestureStarts + host.changes, 0);
        EXPECT_TRUE (access->trimKnob().hasKeyboardFocus (false)) << "the focus goes back to TRIM";
    }

    // A click on a control that takes the focus (the left polarity button).
    ASSERT_TRUE (openField ({ 116.0f, 208.0f }));
    {
        ParameterRecorder host (processor->trimParam);
        typeKeys ("-9");
        click ({ 70.0f, 246.0f });
        EXPECT_TRUE (pumpUntil (1000, [&]
                                { return ! field.isVisible(); }));
        EXPECT_EQ (host.gestureStarts + host.changes, 0);
    }

    // Another window taking the focus.
    ASSERT_TRUE (openField ({ 116.0f, 208.0f }));
    {
        ParameterRecorder host (processor->trimParam);
        typeKeys ("20");
        juce::TextEditor elsewhere;
        elsewhere.setBounds (1100, 700, 100, 30);
        elsewhere.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        elsewhere.setVisible (true);
        pumpUntil (3000, [&]
                   { return elsewhere.isShowing(); });
        elsewhere.toFront (true);
        elsewhere.grabKeyboardFocus();
        EXPECT_TRUE (pumpUntil (2000, [&]
                                { return ! field.isVisible(); }));
        elsewhere.removeFromDesktop();
        EXPECT_EQ (host.gestureStarts + host.changes, 0);
    }

    EXPECT_EQ (processor->trimParam.get(), 0.0f);
}

TEST_F (EditorOnScreen, TypedEntryClosesWithoutChangeOnAClickOnControlsThatTakeNoFocus)
{
    auto& field = access->valueEntry();

    // The body's bands, the meter (which resets its maximum as ever) and the balance knob.
    for (const auto where : { juce::Point<float> (250.0f, 20.0f), juce::Point<float> (420.0f, 150.0f), juce::Point<float> (300.0f, 170.0f) })
    {
        SCOPED_TRACE (where.toString());
        doubleClick ({ 116.0f, 208.0f });
        ASSERT_TRUE (pumpUntil (1000, [&]
                                { return field.hasKeyboardFocus (true); }));
        ParameterRecorder host (processor->trimParam);
        typeKeys ("-9");
        click (where);
        EXPECT_TRUE (pumpUntil (1000, [&]
                                { return ! field.isVisible(); }));
        EXPECT_EQ (host.gestureStarts + host.changes, 0);
        pumpUntil (400); // no double-click with the next press
    }

    EXPECT_EQ (processor->trimParam.get(), 0.0f);
}

TEST_F (EditorOnScreen, KeysAloneReachEveryControlAndShowTheFocusRing)
{
    auto& a = *access;
    const std::vector<juce::Component*> order { &a.aboutZone(), &a.langButton(), &a.tipsButton(), &a.trimKnob(), &a.balanceKnob(), &a.invLButton(), &a.invRButton(), &a.monoButton(), &a.meter() };
    const auto focused = []
    { return juce::Component::getCurrentlyFocusedComponent(); };

    a.aboutZone().grabKeyboardFocus();
    ASSERT_EQ (focused(), order[0]);

    for (size_t i = 1; i <= order.size(); ++i)
    {
        key (juce::KeyPress (juce::KeyPress::tabKey));
        EXPECT_EQ (focused(), order[i % order.size()]) << "after Tab number " << i;
    }

    key (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (focused(), &a.meter());
    EXPECT_EQ (a.ringedControl(), &a.meter());

    // The ring is drawn in the accent colour just left of the meter column, at 2x.
    const auto meterShot = screenshot ("focus_ring_meter_2x");
    const auto edge = juce::Point<int> ((a.meterArea().getX() - 4) * 2, a.meterArea().getCentreY() * 2);
    EXPECT_TRUE (colourNear (meterShot.getPixelAt (edge.x, edge.y), role (ColourRole::acento), 40));

    // A press anywhere hides the ring; the next key shows it again.
    click ({ 250.0f, 20.0f });
    EXPECT_EQ (a.ringedControl(), nullptr);

    // TRIM by keys: one host gesture per key.
    a.trimKnob().grabKeyboardFocus();
    ParameterRecorder host (processor->trimParam);
    key (juce::KeyPress (juce::KeyPress::upKey));
    key (juce::KeyPress (juce::KeyPress::pageUpKey));
    EXPECT_NEAR (processor->trimParam.get(), 1.1f, 1.0e-4f);
    EXPECT_EQ (host.gestureStarts, 2);
    EXPECT_EQ (host.gestureEnds, 2);
    EXPECT_EQ (a.ringedControl(), &a.trimKnob());

    screenshot ("focus_ring_trim_2x");
    editor->setSize (500, 300);
    const auto small = screenshot ("focus_ring_trim_1x");
    const auto ringLeft = a.trimKnob().getBounds().toFloat().reduced (0.75f);
    EXPECT_TRUE (colourNear (small.getPixelAt ((int) ringLeft.getX(), (int) ringLeft.getCentreY()), role (ColourRole::acento), 60));

    // Return on TRIM opens the typed entry.
    key (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil (1000, [&]
                            { return a.valueEntry().hasKeyboardFocus (true); }));
}

TEST_F (EditorOnScreen, TooltipsShowWhileTipsAreOnAndOnlyTheTipsButtonsOwnWhileOff)
{
    auto& tips = access->tipsWindow();
    const auto screen = [this] (juce::Point<float> canvasPoint)
    {
        return editor->localPointToGlobal ((canvasPoint * 2.0f).toInt());
    };

    xscreen::movePointerTo (screen ({ 116.0f, 136.0f })); // over the trim knob
    ASSERT_TRUE (pumpUntil (4000, [&]
                            { return tips.isVisible(); }));
    screenshot ("tooltip_tips_on");

    // Tips off: the tip goes, none comes for another control, the tips button keeps its own.
    editor->toggleTips();
    EXPECT_TRUE (pumpUntil (2000, [&]
                            { return ! tips.isVisible(); }));
    xscreen::movePointerTo (screen ({ 284.0f, 156.0f })); // over the balance knob
    pumpUntil (1500);
    EXPECT_FALSE (tips.isVisible());

    xscreen::movePointerTo (screen ({ 474.0f, 24.0f })); // over the tips button
    ASSERT_TRUE (pumpUntil (4000, [&]
                            { return tips.isVisible(); }));
    screenshot ("tooltip_tips_off_on_tips_button");
}
} // namespace
