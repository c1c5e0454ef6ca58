// SPDX-License-Identifier: AGPL-3.0-or-later
#include "CanvasLayout.h"

namespace
{
// Divides the fixed canvas into the rectangles that painting and controls use. The constructor
// works by slicing: each removeFrom call returns a strip and shrinks what is left, so changing the
// order of the calls moves everything cut afterwards. Only the row of switches is divided later,
// by switchButton.
constexpr int bandHeight = 48, footerHeight = 26;
constexpr int valueRowHeight = 24, valuePlateWidth = 110;
constexpr int switchGap = 6;
} // namespace

CanvasLayout::CanvasLayout()
{
    auto area = juce::Rectangle<int> (width, height);

    topBand = area.removeFromTop (bandHeight);
    footer = area.removeFromBottom (footerHeight);
    aboutZone = { 0, 0, 132, bandHeight };

    auto top = topBand.reduced (12, 10);
    tipsButton = top.removeFromRight (28);
    top.removeFromRight (4);
    langButton = top.removeFromRight (34);

    auto main = area.reduced (16, 12);

    // The meter column: caption, then the bars right of the scale, then the readout.
    meterArea = main.removeFromRight (112);
    // A copy is sliced, so meterArea keeps the whole column, caption included.
    auto column = meterArea;
    column.removeFromTop (16);
    readoutArea = column.removeFromBottom (28);
    column.removeFromBottom (8);
    column.removeFromLeft (34);
    barArea = column;

    main.removeFromRight (20);

    switchRow = main.removeFromBottom (32);

    main.removeFromBottom (10);
    // The remaining width is 336, so the trim column gets 336 * 3 / 5 = 201 units and the balance
    // column the other 135.
    auto trimColumn = main.removeFromLeft (main.getWidth() * 3 / 5);
    const auto balanceColumn = main;

    // The trim dial fills its column above the value row; the balance dial is a smaller one
    // standing on the same row.
    trimColumn.removeFromTop (16);
    trimValueArea = trimColumn.removeFromBottom (valueRowHeight);
    const int side = trimColumn.getHeight();
    // The side is the height left, 120, centred in the 201 units of width.
    trimKnob = { trimColumn.getX() + (trimColumn.getWidth() - side) / 2, trimColumn.getY(), side, side };
    trimPlate = { trimValueArea.getX() + (trimValueArea.getWidth() - valuePlateWidth) / 2, trimValueArea.getY(), valuePlateWidth, trimValueArea.getHeight() };

    balanceValueArea = { balanceColumn.getX(), trimValueArea.getY(), balanceColumn.getWidth(), valueRowHeight };
    // 76 is the dial's 72 plus a gap of 4 above the value row.
    balanceKnob = { balanceColumn.getX() + (balanceColumn.getWidth() - 72) / 2, balanceValueArea.getY() - 76, 72, 72 };
}

juce::Rectangle<int> CanvasLayout::switchButton (int index, int count) const
{
    // count must be at least 1. For four switches in 336 units the width is (336 - 18) / 4 = 79,
    // and the last one gets 81.
    const int buttonWidth = (switchRow.getWidth() - switchGap * (count - 1)) / count;
    const int x = switchRow.getX() + index * (buttonWidth + switchGap);
    return { x, switchRow.getY(), index == count - 1 ? switchRow.getRight() - x : buttonWidth, switchRow.getHeight() };
}
