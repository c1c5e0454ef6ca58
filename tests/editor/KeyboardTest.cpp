// SPDX-License-Identifier: AGPL-3.0-or-later
// The window by keyboard alone: the order Tab follows, the knobs' keys (each change one host
// gesture, seen through a parameter listener), and Space and Return on the toggles and zones.
#include "support/EditorTestSupport.h"

using namespace edtest;

namespace
{
// Sends key presses to the editor's controls and checks the effect on the processor's parameters,
// on the typed entry and on the meter's held maximum. Each test opens a window through the
// fixture, reaches its controls through access and reads the result back from the processor. Most
// presses go straight to a component's keyPressed, so the return value tells whether the key was
// consumed or left to the host. Toggles take a longer way: their clicks may arrive through the
// message queue, so that test pumps messages before it looks.
class Keyboard : public EditorTest
{
protected:
    // Asks the body for the traverser that it would itself use for Tab, then lists what that
    // visits below the body. The traverser is a temporary, but the list is returned by value and
    // outlives it.
    std::vector<juce::Component*> focusOrder()
    {
        auto& body = access->body();
        return body.createKeyboardFocusTraverser()->getAllComponents (&body);
    }
};

TEST_F (Keyboard, TabRunsThroughEveryControlInVisualOrder)
{
    for (const bool english : { true, false })
    {
        SCOPED_TRACE (english ? "English" : "Spanish");
        open (2, english);
        auto& a = *access;

        EXPECT_TRUE (a.body().isKeyboardFocusContainer());

        // Nine stops. The typed entry and the tips window are children of the body too, but they
        // are hidden at this point and the traverser skips hidden components.
        const std::vector<juce::Component*> expected { &a.aboutZone(), &a.langButton(), &a.tipsButton(), &a.trimKnob(), &a.balanceKnob(), &a.invLButton(), &a.invRButton(), &a.monoButton(), &a.meter() };
        EXPECT_EQ (focusOrder(), expected);

        // A click takes no focus to the invisible controls, so the mouse moves nothing.
        for (juce::Component* c : { (juce::Component*) &a.trimKnob(), (juce::Component*) &a.balanceKnob(), (juce::Component*) &a.aboutZone(), (juce::Component*) &a.meter() })
            EXPECT_FALSE (c->getMouseClickGrabsKeyboardFocus());
    }

    // On a one-channel insert the disabled controls are left out.
    open (1, true);
    auto& a = *access;
    // Balance, the right inversion and mono need a second channel, so three of the nine stops drop
    // out and six remain in the same order.
    const std::vector<juce::Component*> mono { &a.aboutZone(), &a.langButton(), &a.tipsButton(), &a.trimKnob(), &a.invLButton(), &a.meter() };
    EXPECT_EQ (focusOrder(), mono);
}

TEST_F (Keyboard, KnobKeysMoveTheValueWithOneGestureEach)
{
    using K = juce::KeyPress;
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto none = juce::ModifierKeys();

    struct Case
    {
        bool trim;
        int key;
        juce::ModifierKeys mods;
        // Both are in the parameter's own units, not in the 0 to 1 range that the host sees.
        float start, expected;
    };

    // Trim steps by 0.1, by 0.01 with Shift and by 1 with the page keys; balance steps by 1 and
    // 10, and Shift makes it no finer (5 becomes 6). A step is added to the value without snapping
    // it to a grid, as 23.95 to 23.85 shows. Steps stop at the ends of the range: -23.5 less 1
    // gives -24, and 95 plus 10 gives 100.
    const Case cases[] {
        { true, K::upKey, none, 0.0f, 0.1f },
        { true, K::rightKey, none, -6.0f, -5.9f },
        { true, K::downKey, none, 0.0f, -0.1f },
        { true, K::leftKey, none, 23.95f, 23.85f },
        { true, K::upKey, shift, 0.0f, 0.01f },
        { true, K::downKey, shift, -3.0f, -3.01f },
        { true, K::pageUpKey, none, 0.0f, 1.0f },
        { true, K::pageDownKey, none, -23.5f, -24.0f },
        { true, K::upKey, none, 24.0f, 24.0f },
        { true, K::homeKey, none, 3.0f, -24.0f },
        { true, K::endKey, none, 3.0f, 24.0f },
        { true, K::deleteKey, none, -12.5f, 0.0f },
        { true, K::backspaceKey, none, 7.0f, 0.0f },
        { false, K::rightKey, none, 0.0f, 1.0f },
        { false, K::leftKey, none, 0.0f, -1.0f },
        { false, K::upKey, shift, 5.0f, 6.0f },
        { false, K::pageUpKey, none, 95.0f, 100.0f },
        { false, K::pageDownKey, none, 0.0f, -10.0f },
        { false, K::homeKey, none, 0.0f, -100.0f },
        { false, K::endKey, none, 0.0f, 100.0f },
        { false, K::deleteKey, none, -40.0f, 0.0f },
    };

    for (const bool english : { true, false })
    {
        open (2, english);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.trim ? "TRIM " : "BALANCE ") + K (c.key, c.mods, 0).getTextDescription()
                          + " from " + juce::String (c.start));
            auto& param = c.trim ? processor->trimParam : processor->balanceParam;
            auto& knob = c.trim ? access->trimKnob() : access->balanceKnob();
            // The start value is set before the recorder exists, so this write is not counted
            // among the knob's gestures.
            param.setValueNotifyingHost (param.convertTo0to1 (c.start));
            ParameterRecorder host (param);

            EXPECT_TRUE (knob.keyPressed (K (c.key, c.mods, 0)));
            // The tolerance absorbs the rounding of the trip through 0 to 1, yet is a hundredth of
            // the finest step, so a lost Shift step still fails.
            EXPECT_NEAR (param.get(), c.expected, 1.0e-4f);
            // Exactly one gesture is wanted even where the value cannot move, as for the up key at
            // 24.
            EXPECT_EQ (host.gestureStarts, 1);
            EXPECT_EQ (host.gestureEnds, 1);
        }
    }
}

TEST_F (Keyboard, KnobLeavesOtherKeysToTheHostAndReturnOpensTheTypedEntryOnTrimOnly)
{
    open();
    auto& a = *access;
    ParameterRecorder host (processor->trimParam);

    for (const auto& key : { juce::KeyPress ('a'), juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, 0), juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::altModifier, 0), juce::KeyPress (juce::KeyPress::spaceKey) })
    {
        SCOPED_TRACE (key.getTextDescription());
        EXPECT_FALSE (a.trimKnob().keyPressed (key));
    }

    // Summed so that either a value change or an opened gesture from the four refused keys fails
    // the test.
    EXPECT_EQ (host.changes + host.gestureStarts, 0);

    // Balance has to be tried first: once trim has opened the entry, its being hidden proves
    // nothing about balance.
    EXPECT_FALSE (a.balanceKnob().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (a.valueEntry().isVisible());
    EXPECT_TRUE (a.trimKnob().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (a.valueEntry().isVisible());
}

TEST_F (Keyboard, SpaceAndReturnSwitchTheTogglesAndResetTheMeter)
{
    for (const int key : { (int) juce::KeyPress::spaceKey, (int) juce::KeyPress::returnKey })
    {
        SCOPED_TRACE (key);
        open();
        auto& a = *access;

        // As the framework delivers a key: the button first, then its key listeners.
        for (auto* button : { &a.invLButton(), &a.invRButton(), &a.monoButton() })
            EXPECT_TRUE (static_cast<juce::Component*> (button)->keyPressed (juce::KeyPress (key)) || a.buttonKeys().keyPressed (juce::KeyPress (key), button));

        // JUCE posts a triggered click as a message, so the parameters are polled while messages
        // run. The toggles must be off when each pass begins, since a press on a lit one would
        // switch it off and this wait would time out.
        ASSERT_TRUE (pumpUntil (1000, [&]
                                { return processor->invLParam.get() && processor->invRParam.get() && processor->monoParam.get(); }));

        // A non-zero maximum makes the reset visible. The meter answers within keyPressed, so no
        // pumping is needed here.
        processor->maxPeak.store (0.5f);
        EXPECT_TRUE (a.meter().keyPressed (juce::KeyPress (key)));
        EXPECT_EQ (processor->maxPeak.load(), 0.0f);
    }
}
} // namespace
