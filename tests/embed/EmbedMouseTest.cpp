// SPDX-License-Identifier: AGPL-3.0-or-later
// Mouse input on the mixer view: dragging and resetting the trim dial, the wheel, and a press
// on the readout or bar that resets the shared maximum. Modifier keys are read at the moment
// of the message, so the tests hold them through the framework's current modifiers.
#include "EmbedTestSupport.h"

#include <iterator>
#include <tuple>
#include <utility>

using namespace embedtest;
namespace msg = reaper::messages;

namespace
{
constexpr int none = 0;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;
} // namespace

class EmbedMouse : public EmbedFixture
{
};

TEST_F (EmbedMouse, DragCoversTheWholeRangeInTwoHundredUnits)
{
    struct Case
    {
        const char* what;
        int modifiers; // held during the move
        float start;
        int up; // units moved upwards
        float expected;
    };

    // 200 units span the 48 dB from -24 to +24, so a unit is 0.24 dB, or a tenth of that with
    // Shift: 20 units give 4.8 or 0.48 dB, and 10 units up from -3 give -0.6. 300 units would be
    // 72 dB and are cut off at the limits.
    const Case cases[] = {
        { "up 20", none, 0.0f, 20, 4.8f },
        { "up 20 with Shift", shift, 0.0f, 20, 0.48f },
        { "down 20", none, 0.0f, -20, -4.8f },
        { "up 10 from -3", none, -3.0f, 10, -0.6f },
        { "Alt during the move changes nothing", alt, 1.0f, 5, 2.2f },
        { "far up stops at +24", none, 0.0f, 300, 24.0f },
        { "far down stops at -24", none, 0.0f, -300, -24.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setTrim (c.start);
        // Comes after setTrim, so that only the drag's own gestures are counted.
        hostLog.reset();

        ASSERT_EQ (mouse (msg::leftButtonDown, 20, 20), reaper::mouseHandled);
        EXPECT_TRUE (impl.dragging);
        EXPECT_EQ (hostLog.begins, 1);
        EXPECT_EQ (hostLog.ends, 0);

        // Held only after the press, since an Alt press on the dial resets the trim instead of
        // starting a drag.
        hold (c.modifiers);
        EXPECT_EQ (mouse (msg::mouseMove, 20, 20 - c.up), reaper::mouseHandled);
        hold (none);
        EXPECT_NEAR (trim(), c.expected, 1.0e-4f);
        // The gesture stays open during the move and closes with the button, so the host sees the
        // whole drag as one edit.
        EXPECT_EQ (hostLog.ends, 0);

        EXPECT_EQ (mouse (msg::leftButtonUp, 20, 20 - c.up), reaper::mouseHandled);
        EXPECT_FALSE (impl.dragging);
        EXPECT_EQ (hostLog.begins, 1);
        EXPECT_EQ (hostLog.ends, 1);
        EXPECT_NEAR (trim(), c.expected, 1.0e-4f);
    }
}

TEST_F (EmbedMouse, DragKeepsItsOwnRunningValue)
{
    // Fine steps of 0.024 dB each would be lost if the running value were snapped to the
    // parameter's 0.01 dB grid at every step.
    ASSERT_EQ (mouse (msg::leftButtonDown, 20, 20), reaper::mouseHandled);
    hold (shift);

    // 40 moves of one unit, continuing above the view's top edge. They add up to 40 x 0.024 = 0.96
    // dB; snapping each step to 0.02 would end at 0.80. The tolerance leaves room for rounding the
    // final result to the 0.01 grid.
    for (int y = 19; y >= -20; --y)
        ASSERT_EQ (mouse (msg::mouseMove, 20, y), reaper::mouseHandled);

    EXPECT_NEAR (trim(), 0.96f, 0.006f);
    EXPECT_EQ (mouse (msg::leftButtonUp, 20, -20), reaper::mouseHandled);

    // The running value is limited too: back down from the top starts at +24, not beyond.
    hold (none);
    ASSERT_EQ (mouse (msg::leftButtonDown, 20, 20), reaper::mouseHandled);
    ASSERT_EQ (mouse (msg::mouseMove, 20, -280), reaper::mouseHandled);
    EXPECT_NEAR (trim(), 24.0f, 1.0e-4f);
    // An unlimited running value would stand near 73 dB after the 300 units up, and these 20 units
    // down would still read 24. Limited, it gives 24 - 4.8 = 19.2.
    ASSERT_EQ (mouse (msg::mouseMove, 20, -260), reaper::mouseHandled);
    EXPECT_NEAR (trim(), 19.2f, 1.0e-4f);
    EXPECT_EQ (mouse (msg::leftButtonUp, 20, -260), reaper::mouseHandled);
}

TEST_F (EmbedMouse, DragEndsOnlyWithTheButtonUp)
{
    // Without a press there is no drag, so a move and a release go unanswered.
    EXPECT_EQ (mouse (msg::mouseMove, 20, 10), 0);
    EXPECT_EQ (mouse (msg::leftButtonUp, 20, 10), 0);
    EXPECT_EQ (trim(), 0.0f);

    ASSERT_EQ (mouse (msg::leftButtonDown, 20, 20), reaper::mouseHandled);

    // Painting, a double-click elsewhere, a moment later: still dragging.
    TestBitmap bitmap (120, 40);
    ASSERT_EQ (paint (bitmap), 1);
    EXPECT_EQ (mouse (msg::leftDoubleClick, 80, 10), 0);
    // Five seconds on the view's clock, to show that time alone does not end a drag.
    clockMs += 5000.0;
    EXPECT_TRUE (impl.dragging);
    EXPECT_EQ (mouse (msg::mouseMove, 20, 10), reaper::mouseHandled);
    EXPECT_NEAR (trim(), 2.4f, 1.0e-4f);

    EXPECT_EQ (mouse (msg::leftButtonUp, 20, 10), reaper::mouseHandled);
    EXPECT_EQ (mouse (msg::mouseMove, 20, 0), 0);
    EXPECT_NEAR (trim(), 2.4f, 1.0e-4f);
    EXPECT_EQ (hostLog.begins, 1);
    EXPECT_EQ (hostLog.ends, 1);
}

TEST_F (EmbedMouse, AltClickAndDoubleClickOnTheDialReturnToZero)
{
    setTrim (7.5f);
    hold (alt);
    EXPECT_EQ (mouse (msg::leftButtonDown, 20, 20), reaper::mouseHandled);
    EXPECT_EQ (trim(), 0.0f);
    EXPECT_FALSE (impl.dragging);
    // setTrim opens no gesture that is counted here, so this one is the reset, begun and ended
    // within the press. No drag follows, which is why the move and the release below answer 0.
    EXPECT_EQ (hostLog.begins, 1);
    EXPECT_EQ (hostLog.ends, 1);
    EXPECT_EQ (mouse (msg::mouseMove, 20, 0), 0);
    EXPECT_EQ (mouse (msg::leftButtonUp, 20, 0), 0);
    EXPECT_EQ (trim(), 0.0f);

    // Alt-click beside the dial is no reset.
    setTrim (3.0f);
    EXPECT_EQ (mouse (msg::leftButtonDown, 80, 10), 0);
    EXPECT_EQ (trim(), 3.0f);
    hold (none);

    setTrim (-5.0f);
    EXPECT_EQ (mouse (msg::leftDoubleClick, 10, 30), reaper::mouseHandled);
    EXPECT_EQ (trim(), 0.0f);
    EXPECT_EQ (hostLog.begins, 2);
    EXPECT_EQ (hostLog.ends, 2);

    setTrim (3.0f);
    // These points are the trim value, the bar, the margin and the gap at x 39, just past the
    // dial, which spans x 2 to 38.
    for (auto [x, y] : { std::pair { 80, 10 }, { 80, 36 }, { 0, 0 }, { 39, 20 } })
        EXPECT_EQ (mouse (msg::leftDoubleClick, x, y), 0) << x << ", " << y;

    EXPECT_EQ (trim(), 3.0f);
    EXPECT_EQ (hostLog.begins, 2);
}

TEST_F (EmbedMouse, WheelStepsHalfADecibelOrATenthWithShiftAnywhere)
{
    struct Case
    {
        float start;
        int amount;
        int modifiers;
        float expected;
    };

    // An amount of 120 is one notch: 0.5 dB, or 0.1 with Shift. Other amounts count in proportion,
    // so 60 gives 0.25 and -240 gives -1. From 23.8 a notch would reach 24.3 and stops at 24.
    const Case cases[] = {
        { 0.0f, 120, none, 0.5f },
        { 0.0f, 120, shift, 0.1f },
        { 0.0f, -240, none, -1.0f },
        { 0.0f, 60, none, 0.25f },
        { 1.0f, -120, shift, 0.9f },
        { 24.0f, 120, none, 24.0f },
        { -24.0f, -120, none, -24.0f },
        { 23.8f, 120, none, 24.0f },
        { 0.0f, 0, none, 0.0f },
        { 0.0f, 120 * 1000, none, 24.0f },
    };

    const std::pair<int, int> anywhere[] = { { 20, 20 }, { 80, 10 }, { 80, 36 }, { 0, 0 }, { 119, 39 } };
    std::size_t n = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + " by " + juce::String (c.amount));
        setTrim (c.start);
        hostLog.reset();
        hold (c.modifiers);
        // Walks through the five points in turn, twice over the ten cases, because the wheel acts
        // on the trim wherever the pointer is.
        const auto [x, y] = anywhere[n++ % std::size (anywhere)];
        EXPECT_EQ (mouse (msg::mouseWheel, x, y, c.amount), reaper::mouseHandled);
        hold (none);
        EXPECT_NEAR (trim(), c.expected, 1.0e-4f);
        // Each message makes one complete gesture, even when the amount is 0 or the trim already
        // sits at its limit.
        EXPECT_EQ (hostLog.begins, 1);
        EXPECT_EQ (hostLog.ends, 1);
    }
}

TEST_F (EmbedMouse, PressOnReadoutOrBarResetsTheMaximumForBothViews)
{
    processor.editorPeak[0] = 0.6f;
    processor.embedPeak[0] = 0.4f;

    struct Case
    {
        const char* what;
        int x, y;
        std::intptr_t expected;
    };

    // The bar covers x 42 to 118 and y 35.12 to 38, right and bottom edges excluded: 117 counts,
    // 118 does not. The readout lies directly above it, from y 18.56.
    const Case cases[] = {
        { "readout", 80, 25, reaper::mouseHandled },
        { "bar", 80, 36, reaper::mouseHandled },
        { "bar's last column", 117, 37, reaper::mouseHandled },
        { "right of the bar", 118, 37, 0 },
        { "trim value", 80, 10, 0 },
        { "gap beside the dial", 39, 30, 0 },
        { "margin", 1, 1, 0 },
        { "bottom margin", 80, 39, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.maxPeak = 0.8f;
        EXPECT_EQ (mouse (msg::leftButtonDown, c.x, c.y), c.expected);
        EXPECT_EQ (processor.maxPeak.load(), c.expected != 0 ? 0.0f : 0.8f);
        // These presses start no drag, so the release has nothing to end.
        EXPECT_EQ (mouse (msg::leftButtonUp, c.x, c.y), 0);
    }

    // The views' own peaks, the trim and the host's gestures are not touched.
    EXPECT_EQ (processor.editorPeak[0].load(), 0.6f);
    EXPECT_EQ (processor.embedPeak[0].load(), 0.4f);
    EXPECT_EQ (trim(), 0.0f);
    EXPECT_EQ (hostLog.begins, 0);
}

TEST_F (EmbedMouse, PositionsAreViewUnitsAtTheHostScale)
{
    // A scale of 512 is twice the normal 256, so a picture of 240 x 80 pixels is laid out as 120 x
    // 40 units.
    auto send2x = [this] (int message, int x, int y)
    {
        const auto record = DrawRecord::mouse (x, y, 240, 80, 512);
        return send (message, 0, record.address());
    };

    // Pixel (40, 40) is unit (20, 20): the dial.
    ASSERT_EQ (send2x (msg::leftButtonDown, 40, 40), reaper::mouseHandled);
    ASSERT_TRUE (impl.dragging);
    // 40 pixels are 20 units, hence 4.8 dB, the same as at the normal scale.
    EXPECT_EQ (send2x (msg::mouseMove, 40, 0), reaper::mouseHandled);
    EXPECT_NEAR (trim(), 4.8f, 1.0e-4f);
    EXPECT_EQ (send2x (msg::leftButtonUp, 40, 0), reaper::mouseHandled);

    // Pixel (160, 72) is unit (80, 36): the bar. Pixel (84, 30) is unit (42, 15): the value.
    processor.maxPeak = 0.8f;
    // Taken as units in a 120 x 40 view, this point would lie in the readout and clear the
    // maximum.
    EXPECT_EQ (send2x (msg::leftButtonDown, 84, 30), 0);
    EXPECT_EQ (processor.maxPeak.load(), 0.8f);
    EXPECT_EQ (send2x (msg::leftButtonDown, 160, 72), reaper::mouseHandled);
    EXPECT_EQ (processor.maxPeak.load(), 0.0f);

    // The dial's edges: left and top inside, right outside.
    for (auto [x, y, expected] : { std::tuple { 2, 2, true }, { 37, 37, true }, { 38, 20, false }, { 1, 20, false } })
    {
        // The whole square around the dial reacts, so even its corner at (2, 2) counts, while x 38
        // is already outside.
        const auto record = DrawRecord::mouse (x, y);
        EXPECT_EQ (send (msg::leftDoubleClick, 0, record.address()) != 0, expected) << x << ", " << y;
    }

    // A tall view: dial on top, readout and bar below.
    auto sendTall = [this] (int message, int x, int y)
    {
        const auto record = DrawRecord::mouse (x, y, 60, 100);
        return send (message, 0, record.address());
    };

    EXPECT_EQ (sendTall (msg::leftDoubleClick, 30, 30), reaper::mouseHandled);
    EXPECT_EQ (trim(), 0.0f);
    processor.maxPeak = 0.8f;
    // In a 60 x 100 view the value ends at y 76.4 and the readout at 94.8, so y 66 does nothing,
    // 85 hits the readout and 96 the bar.
    EXPECT_EQ (sendTall (msg::leftButtonDown, 30, 66), 0);
    EXPECT_EQ (sendTall (msg::leftButtonDown, 30, 85), reaper::mouseHandled);
    EXPECT_EQ (processor.maxPeak.load(), 0.0f);
    processor.maxPeak = 0.8f;
    EXPECT_EQ (sendTall (msg::leftButtonDown, 30, 96), reaper::mouseHandled);
    EXPECT_EQ (processor.maxPeak.load(), 0.0f);
}
