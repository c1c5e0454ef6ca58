// SPDX-License-Identifier: AGPL-3.0-or-later
// Typing the trim value: how the field opens, what Return applies (one host gesture per
// committed value, seen through a parameter listener as a host would), and what Escape, loss
// of focus and stray clicks leave alone.
#include "support/EditorTestSupport.h"

#include "editor/TypedTrim.h"

using namespace edtest;

namespace
{
const juce::String minus = juce::String::fromUTF8 ("\xe2\x88\x92");

class ValueEntry : public EditorTest
{
protected:
    void setTrim (float dB)
    {
        processor->trimParam.setValueNotifyingHost (processor->trimParam.convertTo0to1 (dB));
    }

    void type (const juce::String& text)
    {
        auto& field = access->valueEntry();
        field.selectAll();
        field.insertTextAtCaret (text);
    }

    /** A key as the field gets it; the field delivers Return and Escape through the message
        queue, so this waits until the field has closed. */
    void press (int keyCode)
    {
        auto& field = access->valueEntry();
        field.keyPressed (juce::KeyPress (keyCode));
        EXPECT_TRUE (pumpUntil (1000, [&]
                                { return ! field.isVisible(); }));
    }

    juce::MouseEvent bodyClick (juce::Point<float> p, int clicks)
    {
        return mouseEvent (access->body(), p, leftButton, p, clicks);
    }
};

TEST_F (ValueEntry, ReturnAppliesTheTypedValueWithOneGesture)
{
    struct Case
    {
        juce::String typed;
        bool applies;
        float expected; // trim after Return when applied
    };

    const Case cases[] {
        { "+3,5 dB", true, 3.5f },
        { minus + "6,5", true, -6.5f },
        { "-100", true, -24.0f },
        { "30", true, 24.0f },
        { "1e1", true, 10.0f },
        { "  2.25  ", true, 2.25f },
        { "-0,004", true, 0.0f }, // snapped to the parameter's 0.01 dB steps
        { "12,344", true, 12.34f },
        { "1e999", true, 24.0f },
        { "abc", false, 0.0f },
        { "x5", true, 0.0f }, // a digit, but no number at the start
        { "e5", true, 0.0f },
        { "nan5", false, 0.0f }, // the framework's reader would give NaN
        { "inf1", true, 24.0f }, // read as a number, then limited
        { "", false, 0.0f },
        { "-", false, 0.0f },
        // Pasted control characters are dropped (some make the framework's text layout read
        // past its buffers).
        { juce::String::fromUTF8 ("\x1c"
                                  "5\x1e,5\x1d"),
          true,
          5.5f },
        { juce::String::fromUTF8 ("\t-3\r\n"), true, -3.0f },
        { juce::String::fromUTF8 ("\x1c\x1d"), false, 0.0f },
        // Only printable ASCII and the minus sign: anything else refuses the whole paste.
        { juce::String::fromUTF8 ("%}2\xd7\x92"
                                  "2"),
          false,
          0.0f },
        { juce::String::fromUTF8 ("\xc3\xa4"
                                  "5"),
          false,
          0.0f },
    };

    open();
    auto& field = access->valueEntry();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        setTrim (-7.25f);
        ParameterRecorder host (processor->trimParam);

        editor->showValueEntry();
        ASSERT_TRUE (field.isVisible());
        type (c.typed);
        press (juce::KeyPress::returnKey);

        EXPECT_FALSE (field.isVisible());

        if (c.applies)
        {
            EXPECT_NEAR (processor->trimParam.get(), c.expected, 1.0e-4f);
            EXPECT_EQ (host.gestureStarts, 1);
            EXPECT_EQ (host.gestureEnds, 1);
            EXPECT_EQ (access->trimKnob().getValue(), (double) processor->trimParam.get());
        }
        else
        {
            EXPECT_EQ (processor->trimParam.get(), -7.25f);
            EXPECT_EQ (host.gestureStarts, 0);
            EXPECT_EQ (host.gestureEnds, 0);
            EXPECT_EQ (host.changes, 0);
        }
    }
}

TEST_F (ValueEntry, FieldOpensOverThePlateFilledWithTheCurrentValue)
{
    open();
    auto& field = access->valueEntry();

    const std::pair<float, juce::String> table[] {
        { -3.5f, minus + "3,50" },
        { 0.0f, "0,00" },
        { 12.25f, "12,25" },
        { -24.0f, minus + "24,00" },
    };

    for (const auto& [dB, text] : table)
    {
        setTrim (dB);
        editor->showValueEntry();
        EXPECT_TRUE (field.isVisible());
        EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (61, 196, 110, 24));
        EXPECT_EQ (field.getText(), text);
    }

    EXPECT_EQ (field.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (field.getFont().getHeight(), 14.0f);
    EXPECT_EQ (field.getFont().getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_EQ (field.getPasswordCharacter(), 0);
}

TEST_F (ValueEntry, ReturnAtOnceReappliesTheSameValueAsOneGesture)
{
    open();
    setTrim (-3.5f);
    ParameterRecorder host (processor->trimParam);

    editor->showValueEntry();
    EXPECT_EQ (access->valueEntry().getText(), minus + "3,50");
    press (juce::KeyPress::returnKey);

    EXPECT_EQ (processor->trimParam.get(), -3.5f);
    EXPECT_EQ (host.gestureStarts, 1);
    EXPECT_EQ (host.gestureEnds, 1);
}

TEST_F (ValueEntry, EscapeAndLossOfFocusLeaveTheValue)
{
    open();
    setTrim (4.0f);
    auto& field = access->valueEntry();
    ParameterRecorder host (processor->trimParam);

    editor->showValueEntry();
    type ("-12");
    press (juce::KeyPress::escapeKey);
    EXPECT_FALSE (field.isVisible());

    editor->showValueEntry();
    type ("-12");
    field.focusLost (juce::Component::focusChangedByMouseClick);
    EXPECT_TRUE (pumpUntil (1000, [&]
                            { return ! field.isVisible(); }));

    EXPECT_EQ (processor->trimParam.get(), 4.0f);
    EXPECT_EQ (host.gestureStarts + host.gestureEnds + host.changes, 0);

    // Opened again, it shows the unchanged value, not what was typed.
    editor->showValueEntry();
    EXPECT_EQ (field.getText(), "4,00");
}

TEST_F (ValueEntry, OnlyADoubleClickOnTheKnobOrTheValueRowOpensTheField)
{
    open();
    auto& field = access->valueEntry();
    auto& body = access->body();

    // Single clicks on the value row, double-clicks elsewhere on the body: nothing.
    for (const auto& [p, clicks] : { std::pair { juce::Point<float> { 100.0f, 200.0f }, 1 },
                                     { { 16.0f, 196.0f }, 1 },
                                     { { 300.0f, 30.0f }, 2 },
                                     { { 250.0f, 210.0f }, 2 }, // balance value row
                                     { { 217.0f, 205.0f }, 2 }, // just right of the trim row
                                     { { 100.0f, 220.0f }, 2 }, // just below it
                                     { { 100.0f, 195.0f }, 2 } }) // just above it
    {
        body.mouseDown (bodyClick (p, clicks));
        EXPECT_FALSE (field.isVisible()) << p.toString() << " x" << clicks;
    }

    // A double-click on the row, edges included.
    for (const auto p : { juce::Point<float> { 100.0f, 200.0f }, { 16.0f, 196.0f }, { 216.9f, 219.9f } })
    {
        body.mouseDown (bodyClick (p, 2));
        EXPECT_TRUE (field.isVisible()) << p.toString();
        field.setVisible (false);
    }

    // A double-click on the knob.
    auto& knob = access->trimKnob();
    setTrim (1.5f);
    knob.mouseDoubleClick (mouseEvent (knob, { 60.0f, 60.0f }, leftButton, { 60.0f, 60.0f }, 2));
    EXPECT_TRUE (field.isVisible());
    EXPECT_EQ (field.getText(), "1,50");
    EXPECT_EQ (processor->trimParam.get(), 1.5f); // no double-click value on the trim knob
}

TEST (TypedTrim, LeadingNumberOrNothing)
{
    const std::pair<juce::String, std::optional<double>> table[] {
        { "+3,5 dB", 3.5 },
        { minus + "6,5", -6.5 },
        { "-100", -100.0 },
        { "30", 30.0 },
        { "1e1", 10.0 },
        { ",5", 0.5 },
        { "-.25", -0.25 },
        { " 7 ", 7.0 },
        { "5x", 5.0 },
        { "abc", std::nullopt },
        { "x5", 0.0 },
        { "nan", std::nullopt },
        { "nan5", std::nullopt },
        { "-inf5", -std::numeric_limits<double>::infinity() },
        { "", std::nullopt },
        { "+", std::nullopt },
        { ".", std::nullopt },
        { "e5", 0.0 },
        // Exponents too long for the framework's reader (its int would overflow): the same
        // infinity or zero as the number means.
        { "1e1555533333333355>5", std::numeric_limits<double>::infinity() },
        { "-2e+99999999999", -std::numeric_limits<double>::infinity() },
        { "3e-12345678901 dB", 0.0 },
        { "1e000000000002", 100.0 },
        { "1.5e1x", 15.0 },
    };

    for (const auto& [text, expected] : table)
        EXPECT_EQ (parseTypedTrim (text), expected) << text;
}
} // namespace
