// SPDX-License-Identifier: AGPL-3.0-or-later
#include "plugin/LevelText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Written with escapes so the test shows exactly which code points are expected.
const juce::String minus { juce::CharPointer_UTF8 ("\xe2\x88\x92") };
const juce::String infinity { juce::CharPointer_UTF8 ("\xe2\x88\x9e") };
} // namespace

TEST (LevelText, FormatNumber)
{
    struct Case
    {
        double value;
        int decimals;
        juce::String expected;
    };

    // Rounding happens before the sign is chosen: -0.04 at one decimal becomes zero and loses its
    // minus, while -0.06 becomes −0,1. Exact ties go to the even neighbour, so 2.5 gives 2 and 3.5
    // gives 4. The decimal mark is a comma, thousands are not grouped, and trailing zeros are kept
    // (1.0 at three decimals is 1,000).
    for (const auto& c : { Case { -0.04, 1, "0,0" }, Case { -0.06, 1, minus + "0,1" }, Case { 1234.5, 1, "1234,5" }, Case { 2.5, 0, "2" }, Case { 3.5, 0, "4" }, Case { -2.5, 0, minus + "2" }, Case { -0.4, 0, "0" }, Case { 0.126, 2, "0,13" }, Case { 1.0, 3, "1,000" }, Case { -12.346, 2, minus + "12,35" }, Case { 0.0, 1, "0,0" }, Case { -0.0, 1, "0,0" } })
    {
        EXPECT_EQ (formatNumber (c.value, c.decimals), c.expected) << c.value << " with " << c.decimals;
    }
}

TEST (LevelText, FormatPeakDb)
{
    struct Case
    {
        float peak;
        juce::String expected;
    };

    // The text is 20·log10 of the peak: 0.5 gives -6.02, shown as −6,0. The two smallest positive
    // cases sit on either side of the floor: 0.00001 is about -100 dB and reads as minus infinity,
    // 0.0000113 is about -98.9 dB and still gets a number. Zero and negative peaks read as minus
    // infinity too. Levels above full scale carry no plus sign, unlike trim values.
    for (const auto& c : { Case { 0.0f, minus + infinity }, Case { 0.00001f, minus + infinity }, Case { -1.0f, minus + infinity }, Case { 1.0f, "0,0" }, Case { 0.5f, minus + "6,0" }, Case { 2.0f, "6,0" }, Case { 1.2f, "1,6" }, Case { 0.0000113f, minus + "98,9" }, Case { 1000000.0f, "120,0" } })
    {
        EXPECT_EQ (formatPeakDb (c.peak), c.expected) << c.peak;
    }
}

TEST (LevelText, FormatTrimDb)
{
    struct Case
    {
        float dB;
        juce::String expected;
    };

    // A second decimal appears only when it is needed: 3.5 stays +3,5 but 0.25 becomes +0,25.
    // 0.004 is not zero, so it gets two decimals, yet it rounds to zero and therefore loses its
    // plus.
    for (const auto& c : { Case { 0.0f, "0,0 dB" }, Case { 3.5f, "+3,5 dB" }, Case { 0.25f, "+0,25 dB" }, Case { -6.0f, minus + "6,0 dB" }, Case { 24.0f, "+24,0 dB" }, Case { -24.0f, minus + "24,0 dB" }, Case { 0.01f, "+0,01 dB" }, Case { -0.01f, minus + "0,01 dB" }, Case { 0.004f, "0,00 dB" }, Case { -3.07f, minus + "3,07 dB" } })
    {
        EXPECT_EQ (formatTrimDb (c.dB), c.expected) << c.dB;
    }
}

TEST (LevelText, FormatBalanceNamesTheSideThatStaysAtFullLevel)
{
    const std::pair<float, const char*> table[] {
        { 0.0f, "C" },
        { -1.0f, "L 1" },
        { -35.0f, "L 35" },
        { 100.0f, "R 100" },
        { -100.0f, "L 100" },
        { 0.4f, "C" },
        { -0.5f, "C" },
        { 0.5f, "C" },
        { 1.5f, "R 2" },
        { 2.5f, "R 2" },
        { -2.5f, "L 2" },
    };

    // Negative values name the left side and positive ones the right. Ties round to even here as
    // well: 0.5 falls to 0 and reads C, while 1.5 and 2.5 both read R 2.
    for (const auto& [v, text] : table)
        EXPECT_EQ (formatBalance (v), text) << v;
}
