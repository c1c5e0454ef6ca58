// SPDX-License-Identifier: AGPL-3.0-or-later
#include "CanvasLayout.h"

namespace
{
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
    meter.column = main.removeFromRight (112);
    auto column = meter.column;
    column.removeFromTop (16);
    meter.readout = column.removeFromBottom (28);
    column.removeFromBottom (8);
    column.removeFromLeft (34);
    meter.bars = column;

    main.removeFromRight (20);

    switchRow = main.removeFromBottom (32);

    main.removeFromBottom (10);
    auto trimColumn = main.removeFromLeft (main.getWidth() * 3 / 5);
    const auto balanceColumn = main;

    // The trim dial fills its column above the value row; the balance dial is a smaller one
    // standing on the same row.
    trimColumn.removeFromTop (16);
    trimValue = trimColumn.removeFromBottom (valueRowHeight);
    const int side = trimColumn.getHeight();
    trimKnob = { trimColumn.getX() + (trimColumn.getWidth() - side) / 2, trimColumn.getY(), side, side };
    trimPlate = { trimValue.getX() + (trimValue.getWidth() - valuePlateWidth) / 2, trimValue.getY(), valuePlateWidth, trimValue.getHeight() };

    balanceValue = { balanceColumn.getX(), trimValue.getY(), balanceColumn.getWidth(), valueRowHeight };
    balanceKnob = { balanceColumn.getX() + (balanceColumn.getWidth() - 72) / 2, balanceValue.getY() - 76, 72, 72 };
}

juce::Rectangle<int> CanvasLayout::switchButton (int index, int count) const
{
    const int buttonWidth = (switchRow.getWidth() - switchGap * (count - 1)) / count;
    const int x = switchRow.getX() + index * (buttonWidth + switchGap);
    return { x, switchRow.getY(), index == count - 1 ? switchRow.getRight() - x : buttonWidth, switchRow.getHeight() };
}
