// SPDX-License-Identifier: AGPL-3.0-or-later
#include "plugin/NumberReading.h"

#include <gtest/gtest.h>

#include <limits>

TEST (NumberReading, WithShortExponentKeepsWhatTheNumberMeans)
{
    const auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* text;
        const char* expectedText;
        double value;
    };

    for (const auto& c : {
             // Long exponents: the same infinity or zero, anything after them kept.
             Case { "1e1555533333333355", "1e999999999", inf },
             Case { " \t-2.5E+99999999999 dB", " \t-2.5E+999999999 dB", -inf },
             Case { "3e-12345678901x", "3e-999999999x", 0.0 },
             // Leading zeros do not count, nor do nine digits.
             Case { "12345678901234567890123e-0000000000000000001", "12345678901234567890123e-0000000000000000001", 1.2345678901234567e21 },
             Case { "1e-123456789", "1e-123456789", 0.0 },
             Case { "1e000000000002", "1e000000000002", 100.0 },
             // Not an exponent the reader takes: unchanged.
             Case { "1.2.3e99999999999", "1.2.3e99999999999", 1.2 },
             Case { "x1e99999999999", "x1e99999999999", 0.0 },
             Case { "e99999999999", "e99999999999", 0.0 },
             Case { "", "", 0.0 } })
    {
        const auto shortened = withShortExponent (c.text);
        EXPECT_EQ (shortened, juce::String (c.expectedText)) << c.text;
        EXPECT_EQ (shortened.getDoubleValue(), c.value) << c.text;
    }
}
