// SPDX-License-Identifier: AGPL-3.0-or-later
// Knob, ui::ClickZone and MeterHit, driven by synthesised mouse events delivered to
// the components' own mouse callbacks.
#include "support/UiTestSupport.h"

#include "plugin/KavroAudioProcessor.h"
#include "ui/ClickZone.h"
#include "ui/Knob.h"
#include "ui/MeterHit.h"
#include "ui/TurquesaLookAndFeel.h"

using namespace uitest;

namespace
{
const juce::ModifierKeys shiftLeft (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys altLeft (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);

/** Counts the slider's drag start/end notifications (the attachment listens to these). */
struct DragCounter : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { ++changes; }
    void sliderDragStarted (juce::Slider*) override { ++starts; }
    void sliderDragEnded (juce::Slider*) override { ++ends; }
    int changes = 0, starts = 0, ends = 0;
};

/** A knob with the trim's range, 60 × 60. */
struct TrimKnob
{
    TrimKnob()
    {
        knob.setRange (-24.0, 24.0, 0.01);
        knob.setValue (0.0, juce::dontSendNotification);
        knob.setBounds (0, 0, 60, 60);
    }

    Knob knob;
};

const juce::Point<float> centre { 30.0f, 30.0f };
} // namespace

class Controls : public FreshUser
{
};

//==============================================================================
// Knob

TEST_F (Controls, KnobIsAnInvisibleRotarySliderWithoutTextBox)
{
    Knob knob;
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (knob.onDoubleClick);
    EXPECT_EQ (knob.resetValue, 0.0);

    const auto rotary = knob.getRotaryParameters();
    EXPECT_EQ (rotary.startAngleRadians, juce::MathConstants<float>::pi * 1.25f);
    EXPECT_EQ (rotary.endAngleRadians, juce::MathConstants<float>::pi * 2.75f);
    EXPECT_TRUE (rotary.stopAtEnd);

    EXPECT_EQ (knob.getAlpha(), 0.0f);
    bool clicksSelf = false, clicksChildren = false;
    knob.getInterceptsMouseClicks (clicksSelf, clicksChildren);
    EXPECT_TRUE (clicksSelf);

    // Never visible, whatever its look-and-feel: a painted knob leaves the image untouched.
    ui::TurquesaLookAndFeel lf;
    knob.setLookAndFeel (&lf);
    knob.setBounds (0, 0, 60, 60);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.7);
    Render r (60, 60, 1.0f);
    r.draw ([&] (juce::Graphics& g)
            { knob.paintEntireComponent (g, false); });
    knob.setLookAndFeel (nullptr);
    EXPECT_EQ (countDifferent (r.image, r.image.getBounds(), juce::Colour (0x00000000u), 0), 0);

    // Still hit-tested: the mouse reaches it inside its bounds.
    EXPECT_TRUE (knob.hitTest (30, 30));
}

TEST_F (Controls, AltClickSetsTheResetValueAndSkipsTheDrag)
{
    TrimKnob t;
    DragCounter counter;
    t.knob.addListener (&counter);
    t.knob.setValue (17.5, juce::dontSendNotification);

    t.knob.mouseDown (mouseEvent (t.knob, centre, altLeft, centre));
    EXPECT_EQ (t.knob.getValue(), 0.0);
    EXPECT_EQ (counter.changes, 1); // sent synchronously
    EXPECT_EQ (counter.starts, 0); // the framework's press handling was skipped

    // A drag after the Alt press moves nothing.
    t.knob.mouseDrag (mouseEvent (t.knob, centre + juce::Point<float> (100, 0), altLeft, centre, 1, true));
    t.knob.mouseUp (mouseEvent (t.knob, centre + juce::Point<float> (100, 0), {}, centre, 1, true));
    EXPECT_EQ (t.knob.getValue(), 0.0);

    // Another reset value, and Alt with Shift.
    t.knob.resetValue = -6.0;
    t.knob.mouseDown (mouseEvent (t.knob, centre, altLeft.withFlags (juce::ModifierKeys::shiftModifier), centre));
    EXPECT_EQ (t.knob.getValue(), -6.0);
    t.knob.removeListener (&counter);
}

TEST_F (Controls, TwoHundredFiftyPixelsCoverTheWholeRange)
{
    TrimKnob t;
    DragCounter counter;
    t.knob.addListener (&counter);

    // 125 pixels to the right: half the range (48 dB / 2).
    pressDragRelease (t.knob, centre, { centre + juce::Point<float> (60, 0), centre + juce::Point<float> (125, 0) }, leftButton, leftButton);
    EXPECT_NEAR (t.knob.getValue(), 24.0, 1e-9);
    EXPECT_EQ (counter.starts, 1);
    EXPECT_EQ (counter.ends, 1);

    // 125 pixels upwards from −24: half the range again.
    t.knob.setValue (-24.0, juce::dontSendNotification);
    pressDragRelease (t.knob, centre, { centre + juce::Point<float> (0, -125) }, leftButton, leftButton);
    EXPECT_NEAR (t.knob.getValue(), 0.0, 1e-9);

    // 25 pixels: a tenth of the range.
    pressDragRelease (t.knob, centre, { centre + juce::Point<float> (25, 0) }, leftButton, leftButton);
    EXPECT_NEAR (t.knob.getValue(), 4.8, 1e-9);

    // 50 right and 50 down cancel out.
    t.knob.setValue (3.0, juce::dontSendNotification);
    pressDragRelease (t.knob, centre, { centre + juce::Point<float> (50, 50) }, leftButton, leftButton);
    EXPECT_NEAR (t.knob.getValue(), 3.0, 1e-9);

    // The value stops at the ends.
    pressDragRelease (t.knob, centre, { centre + juce::Point<float> (1000, 0) }, leftButton, leftButton);
    EXPECT_EQ (t.knob.getValue(), 24.0);
    t.knob.removeListener (&counter);
}

TEST_F (Controls, ShiftAtThePressMakesTheDragTenTimesFiner)
{
    TrimKnob t;

    // 125 pixels with Shift held at the press: a twentieth of the range (2.4 dB).
    pressDragRelease (t.knob, centre, { centre + juce::Point<float> (125, 0) }, shiftLeft, shiftLeft);
    EXPECT_NEAR (t.knob.getValue(), 2.4, 1e-9);

    // Releasing Shift during the drag changes nothing until the next press...
    t.knob.setValue (0.0, juce::dontSendNotification);
    pressDragRelease (t.knob, centre, { centre + juce::Point<float> (125, 0) }, shiftLeft, leftButton);
    EXPECT_NEAR (t.knob.getValue(), 2.4, 1e-9);

    // ...nor does pressing it during a coarse drag.
    t.knob.setValue (0.0, juce::dontSendNotification);
    pressDragRelease (t.knob, centre, { centre + juce::Point<float> (125, 0) }, leftButton, shiftLeft);
    EXPECT_NEAR (t.knob.getValue(), 24.0, 1e-9);
}

TEST_F (Controls, BalanceRangeMovesInWholeSteps)
{
    Knob knob;
    knob.setRange (-100.0, 100.0, 1.0);
    knob.setValue (0.0, juce::dontSendNotification);
    knob.setBounds (0, 0, 60, 60);

    pressDragRelease (knob, centre, { centre + juce::Point<float> (125, 0) }, leftButton, leftButton);
    EXPECT_EQ (knob.getValue(), 100.0);

    knob.setValue (0.0, juce::dontSendNotification);
    pressDragRelease (knob, centre, { centre + juce::Point<float> (-126, 0) }, shiftLeft, shiftLeft);
    EXPECT_EQ (knob.getValue(), -10.0); // 126 / 2500 × 200 = 10.08 → 10
}

TEST_F (Controls, KnobDrivesTheParameterThroughTheAttachment)
{
    KavroAudioProcessor processor;
    Knob trim, balance;

    for (auto* k : { &trim, &balance })
        k->setBounds (0, 0, 60, 60);

    juce::AudioProcessorValueTreeState::SliderAttachment trimAttachment (processor.parameters, "trim", trim);
    juce::AudioProcessorValueTreeState::SliderAttachment balanceAttachment (processor.parameters, "balance", balance);

    // Alt and click resets to 0 dB and centre, whatever the value was.
    processor.trimParam.setValueNotifyingHost (processor.trimParam.convertTo0to1 (9.5f));
    processor.balanceParam.setValueNotifyingHost (processor.balanceParam.convertTo0to1 (-40.0f));
    ASSERT_NEAR (trim.getValue(), 9.5, 1e-4);

    trim.mouseDown (mouseEvent (trim, centre, altLeft, centre));
    balance.mouseDown (mouseEvent (balance, centre, altLeft, centre));
    EXPECT_NEAR (processor.trimParam.get(), 0.0f, 1e-6f);
    EXPECT_NEAR (processor.balanceParam.get(), 0.0f, 1e-6f);

    // A drag of 125 pixels: half of −24 … +24.
    pressDragRelease (trim, centre, { centre + juce::Point<float> (125, 0) }, leftButton, leftButton);
    EXPECT_NEAR (processor.trimParam.get(), 24.0f, 1e-4f);
}

TEST_F (Controls, DoubleClickCallsTheCallbackInsteadOfTheReturnValue)
{
    TrimKnob t;
    t.knob.setDoubleClickReturnValue (true, 0.0);
    t.knob.setValue (5.0, juce::dontSendNotification);

    int calls = 0;
    t.knob.onDoubleClick = [&]
    { ++calls; };
    t.knob.mouseDoubleClick (mouseEvent (t.knob, centre, leftButton, centre, 2));
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (t.knob.getValue(), 5.0);

    // Without a callback, the return value applies.
    t.knob.onDoubleClick = nullptr;
    t.knob.mouseDoubleClick (mouseEvent (t.knob, centre, leftButton, centre, 2));
    EXPECT_EQ (t.knob.getValue(), 0.0);

    // ...but not while the knob is disabled.
    t.knob.setValue (5.0, juce::dontSendNotification);
    t.knob.setEnabled (false);
    t.knob.mouseDoubleClick (mouseEvent (t.knob, centre, leftButton, centre, 2));
    EXPECT_EQ (t.knob.getValue(), 5.0);
    t.knob.setEnabled (true);

    // With neither, nothing happens.
    TrimKnob plain;
    plain.knob.setValue (5.0, juce::dontSendNotification);
    plain.knob.mouseDoubleClick (mouseEvent (plain.knob, centre, leftButton, centre, 2));
    EXPECT_EQ (plain.knob.getValue(), 5.0);
}

TEST_F (Controls, DoubleClickCallbackMayDestroyTheKnob)
{
    auto knob = std::make_unique<Knob>();
    knob->setBounds (0, 0, 60, 60);
    bool called = false;
    knob->onDoubleClick = [&]
    { knob.reset(); called = true; };
    knob->mouseDoubleClick (mouseEvent (*knob, centre, leftButton, centre, 2));
    EXPECT_TRUE (called);
    EXPECT_EQ (knob, nullptr);
}

//==============================================================================
// ClickZone

TEST_F (Controls, ClickZoneShowsAPointingHandAndFiresNothingOffScreen)
{
    ui::ClickZone zone;
    zone.setBounds (0, 0, 100, 40);
    int clicks = 0;
    zone.onClick = [&]
    { ++clicks; };

    EXPECT_EQ (zone.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_FALSE (zone.isOpaque());

    // The framework's contains() needs the zone to be on a window: a zone that is on no window
    // finds no point inside itself. (ClickZoneOnScreen checks a zone on a window.)
    zone.mouseUp (mouseEvent (zone, { 50, 20 }, {}, { 50, 20 }));
    EXPECT_EQ (clicks, 0);
}

class ClickZoneOnScreen : public OnScreen
{
};

TEST_F (ClickZoneOnScreen, FiresOnReleaseInsideWithAnyButton)
{
    ui::ClickZone zone;
    zone.setBounds (50, 50, 100, 40);
    window.addAndMakeVisible (zone);
    int clicks = 0;
    zone.onClick = [&]
    { ++clicks; };

    const juce::Point<float> inside (50, 20);

    // The press does nothing; the release inside fires once.
    zone.mouseDown (mouseEvent (zone, inside, leftButton, inside));
    EXPECT_EQ (clicks, 0);
    zone.mouseUp (mouseEvent (zone, inside, {}, inside));
    EXPECT_EQ (clicks, 1);

    // Pressed inside, dragged out and released outside (still inside the window): nothing.
    zone.mouseDown (mouseEvent (zone, inside, leftButton, inside));
    zone.mouseDrag (mouseEvent (zone, { 150, 20 }, leftButton, inside, 1, true));
    zone.mouseUp (mouseEvent (zone, { 150, 20 }, {}, inside, 1, true));
    zone.mouseUp (mouseEvent (zone, { 50, -10 }, {}, inside, 1, true));
    EXPECT_EQ (clicks, 1);

    // Dragged out and back in: fires.
    zone.mouseUp (mouseEvent (zone, { 10, 10 }, {}, inside, 1, true));
    EXPECT_EQ (clicks, 2);

    // The right and middle buttons count as well.
    zone.mouseUp (mouseEvent (zone, inside, rightButton, inside));
    zone.mouseUp (mouseEvent (zone, inside, juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier), inside));
    EXPECT_EQ (clicks, 4);

    // The release position is the event's integer x and y: 99.4 rounds to 99 (inside),
    // 99.6 to 100 (outside); −0.4 to 0 (inside); y = 40 is outside.
    zone.mouseUp (mouseEvent (zone, { 99.4f, 20 }, {}, inside));
    EXPECT_EQ (clicks, 5);
    zone.mouseUp (mouseEvent (zone, { 99.6f, 20 }, {}, inside));
    EXPECT_EQ (clicks, 5);
    zone.mouseUp (mouseEvent (zone, { -0.4f, 20 }, {}, inside));
    EXPECT_EQ (clicks, 6);
    zone.mouseUp (mouseEvent (zone, { 50, 40 }, {}, inside));
    EXPECT_EQ (clicks, 6);

    // Without a callback nothing happens.
    zone.onClick = nullptr;
    zone.mouseUp (mouseEvent (zone, inside, {}, inside));

    // A callback that destroys the zone.
    auto owned = std::make_unique<ui::ClickZone>();
    owned->setBounds (0, 0, 40, 40);
    window.addAndMakeVisible (*owned);
    owned->onClick = [&]
    { owned.reset(); };
    owned->mouseUp (mouseEvent (*owned, { 5, 5 }, {}, { 5, 5 }));
    EXPECT_EQ (owned, nullptr);
}

TEST_F (Controls, ClickZoneAndMeterHitPaintNothing)
{
    ui::TurquesaLookAndFeel lf;
    ui::ClickZone zone;
    MeterHit hit;

    for (juce::Component* c : { (juce::Component*) &zone, (juce::Component*) &hit })
    {
        c->setBounds (0, 0, 40, 40);
        c->setLookAndFeel (&lf);
        Render r (40, 40, 1.0f);
        r.draw ([&] (juce::Graphics& g)
                { c->paintEntireComponent (g, false); });
        c->setLookAndFeel (nullptr);
        EXPECT_EQ (countDifferent (r.image, r.image.getBounds(), juce::Colour (0x00000000u), 0), 0);
        EXPECT_FALSE (c->isOpaque());
    }

    zone.setTooltip ("About");
    hit.setTooltip ("Reset");
    EXPECT_EQ (zone.getTooltip(), "About");
    EXPECT_EQ (hit.getTooltip(), "Reset");
}

//==============================================================================
// MeterHit

TEST_F (Controls, MeterHitFiresOnThePressWithAnyButtonOrModifier)
{
    MeterHit hit;
    hit.setBounds (0, 0, 20, 100);
    int clicks = 0;
    hit.onClick = [&]
    { ++clicks; };
    const juce::Point<float> p (10, 50);

    hit.mouseDown (mouseEvent (hit, p, leftButton, p));
    EXPECT_EQ (clicks, 1); // before any release

    hit.mouseDrag (mouseEvent (hit, { 10, 80 }, leftButton, p, 1, true));
    hit.mouseUp (mouseEvent (hit, { 10, 80 }, {}, p, 1, true));
    EXPECT_EQ (clicks, 1); // drag and release do nothing

    hit.mouseDown (mouseEvent (hit, p, rightButton, p));
    EXPECT_EQ (clicks, 2);

    hit.mouseDown (mouseEvent (hit, p, juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier), p));
    EXPECT_EQ (clicks, 3);

    hit.onClick = nullptr;
    hit.mouseDown (mouseEvent (hit, p, leftButton, p));
}

TEST_F (Controls, ZonesAnswerSpaceAndReturnOnlyAndTakeNoFocusOnAClick)
{
    struct Case
    {
        juce::KeyPress key;
        bool presses;
    };

    const Case cases[] { { juce::KeyPress (juce::KeyPress::spaceKey), true },
                         { juce::KeyPress (juce::KeyPress::returnKey), true },
                         { juce::KeyPress ('a'), false },
                         { juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0), false },
                         { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0), false } };

    ui::ClickZone zone;
    MeterHit meter;
    int zoneClicks = 0, meterClicks = 0;
    zone.onClick = [&]
    { ++zoneClicks; };
    meter.onClick = [&]
    { ++meterClicks; };

    for (juce::Component* c : { (juce::Component*) &zone, (juce::Component*) &meter })
    {
        EXPECT_TRUE (c->getWantsKeyboardFocus());
        EXPECT_FALSE (c->getMouseClickGrabsKeyboardFocus());
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        zoneClicks = meterClicks = 0;
        EXPECT_EQ (zone.keyPressed (c.key), c.presses);
        EXPECT_EQ (meter.keyPressed (c.key), c.presses);
        EXPECT_EQ (zoneClicks, c.presses ? 1 : 0);
        EXPECT_EQ (meterClicks, c.presses ? 1 : 0);
    }
}
