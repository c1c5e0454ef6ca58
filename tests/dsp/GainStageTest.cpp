// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/GainStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr float qnan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float denormal = std::numeric_limits<float>::denorm_min();

struct Settings
{
    float trim = 0.0f;
    float balance = 0.0f;
    bool invertLeft = false;
    bool invertRight = false;
    bool mono = false;
};

// A stage at 48 kHz whose settings have been applied and whose ramp has finished.
GainStage settledStage (const Settings& s, int numChannels = 2)
{
    GainStage stage;
    stage.setTrim (s.trim);
    stage.setBalance (s.balance);
    stage.setPolarity (s.invertLeft, s.invertRight);
    stage.setMono (s.mono);
    stage.prepare (48000.0, numChannels);
    return stage;
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

TEST (GainStage, NeutralSettingsPassEveryValueBitExact)
{
    GainStage stage;
    std::vector<float> left { 0.25f, qnan, inf, -inf, denormal, -denormal, -0.0f, 1.0e30f };
    std::vector<float> right { -0.5f, denormal, qnan, 3.0f, -inf, inf, 0.0f, -1.0e-30f };
    const auto leftIn = left;
    const auto rightIn = right;

    stage.process (left.data(), right.data(), (int) left.size());

    for (size_t i = 0; i < left.size(); ++i)
    {
        EXPECT_TRUE (sameBits (left[i], leftIn[i])) << "left " << i;
        EXPECT_TRUE (sameBits (right[i], rightIn[i])) << "right " << i;
    }
}

struct MatrixCase
{
    const char* name;
    Settings settings;
    float inL, inR;
    double expectL, expectR; // exact output, before rounding to float
};

class GainStageMatrix : public ::testing::TestWithParam<MatrixCase>
{
};

TEST_P (GainStageMatrix, SettledOutputMatchesGainLaw)
{
    const auto& c = GetParam();
    auto stage = settledStage (c.settings);
    float l = c.inL, r = c.inR;
    stage.process (&l, &r, 1);
    EXPECT_EQ (l, (float) c.expectL);
    EXPECT_EQ (r, (float) c.expectR);
}

const double minus6dB = std::pow (10.0, -6.0 / 20.0);

INSTANTIATE_TEST_SUITE_P (
    Cases,
    GainStageMatrix,
    ::testing::Values (
        MatrixCase { "trimMinus6", { -6.0f }, 0.8f, -0.3f, 0.8f * minus6dB, -0.3f * minus6dB },
        MatrixCase { "trimPlus24", { 24.0f }, 0.01f, 0.02f, 0.01f * std::pow (10.0, 1.2), 0.02f * std::pow (10.0, 1.2) },
        MatrixCase { "balancePlus50", { 0.0f, 50.0f }, 0.8f, 0.8f, 0.8f * 0.5, 0.8f },
        MatrixCase { "balanceMinus100", { 0.0f, -100.0f }, 0.8f, 0.8f, 0.8f, 0.0 },
        MatrixCase { "balancePlus100", { 0.0f, 100.0f }, 0.8f, 0.8f, 0.0, 0.8f },
        MatrixCase { "invertLeft", { 0.0f, 0.0f, true }, 0.8f, 0.6f, -0.8f, 0.6f },
        MatrixCase { "invertRight", { 0.0f, 0.0f, false, true }, 0.8f, 0.6f, 0.8f, -0.6f },
        MatrixCase { "monoAlone", { 0.0f, 0.0f, false, false, true }, 1.0f, 0.0f, 0.5, 0.5 },
        MatrixCase { "monoInvertLeftIdentical", { 0.0f, 0.0f, true, false, true }, 0.7f, 0.7f, 0.0, 0.0 },
        MatrixCase { "monoInvertBoth", { 0.0f, 0.0f, true, true, true }, 0.5f, 0.25f, -0.375, -0.375 },
        MatrixCase { "monoBalanceTrim", { -6.0f, 50.0f, false, false, true }, 0.5f, 0.25f, 0.375 * 0.5 * minus6dB, 0.375 * minus6dB }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (GainStage, RampReachesTargetExactlyOnItsLastSample)
{
    GainStage stage;
    stage.prepare (48000.0, 2);
    stage.setTrim (-6.0f);
    EXPECT_EQ (stage.getRampLength(), 960);

    std::vector<float> left (1000, 1.0f), right (1000, 1.0f);
    stage.process (left.data(), right.data(), 1000);

    const double step = (minus6dB - 1.0) / 960.0;
    EXPECT_EQ (left[0], (float) (1.0 + step)) << "the first sample is one step along";
    EXPECT_NE (left[958], (float) minus6dB);
    EXPECT_EQ (left[959], (float) minus6dB) << "the 960th sample gets exactly the target";
    EXPECT_EQ (right[999], (float) minus6dB);
    EXPECT_EQ (stage.getRampRemaining(), 0);
    EXPECT_EQ (stage.getCurrent(), stage.getTarget());
}

TEST (GainStage, ChangeDuringRampStartsFullRampFromWhereItIs)
{
    GainStage stage;
    stage.prepare (48000.0, 2);
    stage.setTrim (-6.0f);

    std::vector<float> left (480, 1.0f), right (480, 1.0f);
    stage.process (left.data(), right.data(), 480);
    const double halfWay = stage.getCurrent()[0];
    EXPECT_NEAR (halfWay, (1.0 + minus6dB) / 2.0, 1e-12);

    stage.setTrim (0.0f);
    EXPECT_EQ (stage.getRampRemaining(), 960);
    EXPECT_DOUBLE_EQ (stage.getCurrent()[0], halfWay);

    std::vector<float> more (960, 1.0f), moreR (960, 1.0f);
    stage.process (more.data(), moreR.data(), 960);
    EXPECT_EQ (more[959], 1.0f);
    EXPECT_EQ (stage.getRampRemaining(), 0);
}

TEST (GainStage, UnchangedSetterDoesNotRestartRamp)
{
    GainStage stage;
    stage.prepare (48000.0, 2);
    stage.setTrim (-3.0f);
    std::vector<float> l (100, 1.0f), r (100, 1.0f);
    stage.process (l.data(), r.data(), 100);
    ASSERT_EQ (stage.getRampRemaining(), 860);

    stage.setTrim (-3.0f);
    stage.setPolarity (false, false);
    stage.setMono (false);
    stage.setBalance (0.0f);
    EXPECT_EQ (stage.getRampRemaining(), 860);
}

TEST (GainStage, BalanceIsClampedBeforeComparison)
{
    GainStage stage;
    stage.prepare (48000.0, 2);
    stage.setBalance (250.0f);
    EXPECT_EQ (stage.getBalance(), 100.0f);
    EXPECT_EQ (stage.getTarget()[0], 0.0);

    stage.prepare (48000.0, 2);
    stage.setBalance (100.0f); // same after clamping: no new ramp
    EXPECT_EQ (stage.getRampRemaining(), 0);

    stage.setBalance (-1.0e9f);
    EXPECT_EQ (stage.getBalance(), -100.0f);
}

TEST (GainStage, NaNTrimAlwaysCountsAsChange)
{
    GainStage stage;
    stage.prepare (48000.0, 2);
    stage.setTrim (qnan);
    std::vector<float> l (2000, 1.0f), r (2000, 1.0f);
    stage.process (l.data(), r.data(), 2000);
    ASSERT_EQ (stage.getRampRemaining(), 0);

    stage.setTrim (qnan);
    EXPECT_EQ (stage.getRampRemaining(), 960);
}

TEST (GainStage, PrepareDropsRunningRampAndJumps)
{
    GainStage stage;
    stage.prepare (48000.0, 2);
    stage.setTrim (-6.0f);
    std::vector<float> l (10, 1.0f), r (10, 1.0f);
    stage.process (l.data(), r.data(), 10);

    stage.prepare (44100.0, 2);
    EXPECT_EQ (stage.getRampRemaining(), 0);
    EXPECT_EQ (stage.getCurrent(), stage.getTarget());
    EXPECT_EQ (stage.getCurrent()[0], minus6dB);
    EXPECT_EQ (stage.getRampLength(), 882);
}

TEST (GainStage, RampLengthFollowsSampleRate)
{
    struct Case
    {
        double rate;
        int length;
    };

    for (const auto& c : { Case { 44100.0, 882 }, Case { 48000.0, 960 }, Case { 96000.0, 1920 },
                           Case { 0.0, 960 }, Case { -44100.0, 960 },
                           Case { std::numeric_limits<double>::quiet_NaN(), 960 }, Case { 10.0, 1 },
                           Case { 1.0, 1 } })
    {
        GainStage stage;
        stage.prepare (c.rate, 2);
        EXPECT_EQ (stage.getRampLength(), c.length) << "rate " << c.rate;
    }
}

TEST (GainStage, OneRampSampleLandsOnTargetAtOnce)
{
    GainStage stage;
    stage.prepare (10.0, 2);
    stage.setTrim (-6.0f);
    float l = 1.0f, r = 1.0f;
    stage.process (&l, &r, 1);
    EXPECT_EQ (l, (float) minus6dB);
}

TEST (GainStage, OneChannelModeIgnoresRightSideSettingsAndPointer)
{
    auto stage = settledStage ({ -6.0f, 80.0f, true, true, true }, 1);
    EXPECT_EQ (stage.getChannelMode(), 1);
    EXPECT_EQ (stage.getTarget(), (GainStage::Matrix { -minus6dB, 0.0, 0.0, 0.0 }));

    float left = 0.5f;
    float canary = 0.75f;
    stage.process (&left, &canary, 1);
    EXPECT_EQ (left, (float) (0.5 * -minus6dB));
    EXPECT_EQ (canary, 0.75f) << "the right pointer is never touched in one-channel mode";

    // Balance, mono and invert right alone leave the single channel neutral and bit-exact.
    auto neutral = settledStage ({ 0.0f, -100.0f, false, true, true }, 1);
    float x = qnan;
    neutral.process (&x, nullptr, 1);
    EXPECT_TRUE (std::isnan (x));
    float y = 0.3f;
    neutral.process (&y, nullptr, 1);
    EXPECT_EQ (y, 0.3f);
}

TEST (GainStage, TwoChannelStageGivenOneChannelNeverTouchesASecond)
{
    auto stage = settledStage ({ -6.0f, 0.0f, false, false, true });
    float left = 1.0f;
    stage.process (&left, nullptr, 1);
    EXPECT_EQ (left, (float) (0.5 * minus6dB));
}

TEST (GainStage, NonFiniteSamplesSpreadOnlyThroughANonNeutralMatrix)
{
    auto stage = settledStage ({ 0.0f, 0.0f, false, false, true });
    float l = qnan, r = 0.5f;
    stage.process (&l, &r, 1);
    EXPECT_TRUE (std::isnan (l));
    EXPECT_TRUE (std::isnan (r));

    GainStage neutral;
    float nl = inf, nr = 0.5f;
    neutral.process (&nl, &nr, 1);
    EXPECT_EQ (nl, inf);
    EXPECT_EQ (nr, 0.5f);
}

TEST (GainStage, EmptyOrNegativeBlocksDoNothing)
{
    GainStage stage;
    stage.prepare (48000.0, 2);
    stage.setTrim (-6.0f);
    float l = 1.0f, r = 1.0f;
    stage.process (&l, &r, 0);
    stage.process (&l, &r, -5);
    EXPECT_EQ (l, 1.0f);
    EXPECT_EQ (stage.getRampRemaining(), 960);
}
