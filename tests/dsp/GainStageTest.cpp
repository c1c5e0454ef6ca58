// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/GainStage.h"
#include "support/GainLaw.h"
#include "support/Noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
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

// Every setting, changed or not, as the processor hands them over before each block.
void apply (GainStage& stage, const Settings& s)
{
    stage.setTrim (s.trim);
    stage.setBalance (s.balance);
    stage.setPolarity (s.invertLeft, s.invertRight);
    stage.setMono (s.mono);
}

// A stage at 48 kHz whose settings have been applied and whose ramp has finished.
GainStage settledStage (const Settings& s, int numChannels = 2)
{
    GainStage stage;
    apply (stage, s);
    stage.prepare (48000.0, numChannels);
    return stage;
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// Equal bits, except that any NaN matches any NaN: which operand's payload survives an
// addition of two NaNs is the compiler's choice of operand order.
bool sameValue (float a, float b)
{
    return (std::isnan (a) && std::isnan (b)) || sameBits (a, b);
}

bool sameMatrix (const GainStage::Matrix& a, const GainStage::Matrix& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), [] (double x, double y)
                       { return x == y || (std::isnan (x) && std::isnan (y)); });
}

// Plays n samples of 1.0 on both channels and returns the last left one (or, for n <= 0, the
// sample after the block). The sample after the block must never be touched.
float play (GainStage& stage, int n)
{
    std::vector<float> left ((size_t) std::max (n, 0) + 1, 1.0f), right = left;
    stage.process (left.data(), right.data(), n);
    EXPECT_EQ (left.back(), 1.0f) << "past a block of " << n;
    EXPECT_EQ (right.back(), 1.0f) << "past a block of " << n;
    return left[(size_t) std::max (n - 1, 0)];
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

const double minus6dB = testsupport::decibelsToGain (-6.0);

INSTANTIATE_TEST_SUITE_P (
    Cases,
    GainStageMatrix,
    ::testing::Values (
        MatrixCase { "trimMinus6", { -6.0f }, 0.8f, -0.3f, 0.8f * minus6dB, -0.3f * minus6dB },
        MatrixCase { "trimPlus24", { 24.0f }, 0.01f, 0.02f, 0.01f * testsupport::decibelsToGain (24.0), 0.02f * testsupport::decibelsToGain (24.0) },
        MatrixCase { "balancePlus50", { 0.0f, 50.0f }, 0.8f, 0.8f, 0.8f * 0.5, 0.8f },
        MatrixCase { "balanceMinus100", { 0.0f, -100.0f }, 0.8f, 0.8f, 0.8f, 0.0 },
        MatrixCase { "balancePlus100", { 0.0f, 100.0f }, 0.8f, 0.8f, 0.0, 0.8f },
        MatrixCase { "invertLeft", { 0.0f, 0.0f, true }, 0.8f, 0.6f, -0.8f, 0.6f },
        MatrixCase { "invertRight", { 0.0f, 0.0f, false, true }, 0.8f, 0.6f, 0.8f, -0.6f },
        MatrixCase { "monoAlone", { 0.0f, 0.0f, false, false, true }, 1.0f, 0.0f, 0.5, 0.5 },
        MatrixCase { "monoInvertLeftIdentical", { 0.0f, 0.0f, true, false, true }, 0.7f, 0.7f, 0.0, 0.0 },
        MatrixCase { "monoInvertBoth", { 0.0f, 0.0f, true, true, true }, 0.5f, 0.25f, -0.375, -0.375 },
        MatrixCase { "monoBalanceTrim", { -6.0f, 50.0f, false, false, true }, 0.5f, 0.25f, 0.375 * 0.5 * minus6dB, 0.375 * minus6dB }),
    [] (const auto& testInfo)
    { return std::string (testInfo.param.name); });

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

// A ramp starts only when a setting really changes, always from where the coefficients are,
// and always runs its full length; prepare drops it and jumps to the target.
TEST (GainStage, RampRestartsOnlyOnARealChange)
{
    struct Case
    {
        const char* name;
        Settings first; // applied to a neutral stage prepared at 48 kHz,
        std::vector<int> blocks; // then these blocks played
        int remainingThen;
        Settings second; // then applied,
        double prepareAt; // then, unless 0, prepared again at this rate
        int remainingAfter;
    };

    const Case cases[] {
        { "changeDuringARamp", { -6.0f }, { 480 }, 480, {}, 0.0, 960 },
        { "unchangedSettings", { -3.0f }, { 100 }, 860, { -3.0f }, 0.0, 860 },
        // A NaN compares unequal to everything, so it always counts as a change.
        { "nanTrimTwice", { qnan }, { 2000 }, 0, { qnan }, 0.0, 960 },
        { "balanceTheSameOnceClamped", { 0.0f, 250.0f }, { 960 }, 0, { 0.0f, 100.0f }, 0.0, 0 },
        { "prepareDuringARamp", { -6.0f }, { 10 }, 950, { -6.0f }, 44100.0, 0 },
        { "emptyAndNegativeBlocks", { -6.0f }, { 0, -5 }, 960, { -6.0f }, 0.0, 960 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GainStage stage;
        stage.prepare (48000.0, 2);
        apply (stage, c.first);
        int played = 0;

        for (const int n : c.blocks)
        {
            play (stage, n);
            played += std::max (n, 0);
        }

        EXPECT_EQ (stage.getRampRemaining(), c.remainingThen);
        const auto target = stage.getTarget()[0];

        // One step a sample, in a straight line from the neutral matrix.
        if (c.remainingThen > 0 && ! std::isnan (target))
        {
            EXPECT_NEAR (stage.getCurrent()[0], 1.0 + played * (target - 1.0) / 960.0, 1e-12);
        }

        const auto before = stage.getCurrent();
        apply (stage, c.second);

        if (c.prepareAt > 0.0)
            stage.prepare (c.prepareAt, 2);

        EXPECT_EQ (stage.getRampRemaining(), c.remainingAfter);
        EXPECT_TRUE (sameMatrix (stage.getCurrent(), c.prepareAt > 0.0 ? stage.getTarget() : before))
            << "only playing moves the coefficients; prepare jumps to the target";

        // The ramp, if any, ends exactly on the target of the second settings.
        const float last = play (stage, c.remainingAfter);
        const auto m = stage.getTarget();
        EXPECT_TRUE (sameMatrix (m, testsupport::gainLaw (c.second.trim, c.second.balance, c.second.invertLeft, c.second.invertRight, c.second.mono, 2)));
        EXPECT_TRUE (sameMatrix (stage.getCurrent(), m));
        EXPECT_EQ (stage.getRampRemaining(), 0);

        if (c.remainingAfter > 0)
        {
            EXPECT_TRUE (sameValue (last, (float) (1.0 * m[1] + 1.0 * m[0]))) << last;
        }
    }
}

TEST (GainStage, BalanceIsClampedToItsRange)
{
    GainStage stage;
    stage.prepare (48000.0, 2);
    stage.setBalance (250.0f);
    EXPECT_EQ (stage.getBalance(), 100.0f);
    EXPECT_EQ (stage.getTarget()[0], 0.0);

    stage.setBalance (-1.0e9f);
    EXPECT_EQ (stage.getBalance(), -100.0f);
}

TEST (GainStage, RampLengthFollowsSampleRate)
{
    struct Case
    {
        double rate;
        int length;
    };

    for (const auto& c : { Case { 44100.0, 882 }, Case { 48000.0, 960 }, Case { 96000.0, 1920 }, Case { 0.0, 960 }, Case { -44100.0, 960 }, Case { std::numeric_limits<double>::quiet_NaN(), 960 }, Case { 10.0, 1 }, Case { 1.0, 1 } })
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

namespace
{
// The matrix a set of settings settles on, by the gain law of support/GainLaw.h.
GainStage::Matrix expectedMatrix (const Settings& s, int numChannels)
{
    return testsupport::gainLaw (s.trim, s.balance, s.invertLeft, s.invertRight, s.mono, numChannels);
}

bool expectedNeutral (const Settings& s, int numChannels)
{
    return s.trim == 0.0f && ! s.invertLeft && (numChannels == 1 || (! s.invertRight && ! s.mono && s.balance == 0.0f));
}

float floatFromBits (uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}

// Noise with every kind of special value among it, at positions that differ between the
// channels so they meet in the mono sum.
std::vector<float> testChannel (unsigned seed, size_t length)
{
    auto v = testsupport::noise (length, seed);
    const float specials[] { qnan, std::numeric_limits<float>::signaling_NaN(), floatFromBits (0xffc0beefu), inf, -inf, denormal, -denormal, 0.0f, -0.0f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), std::numeric_limits<float>::min() };

    for (size_t i = seed % 7, k = 0; i < length; i += 13 + seed % 5, ++k)
        v[i] = specials[k % std::size (specials)];

    return v;
}

// Block sizes around the vector widths, so every kernel's tail runs.
const int blockPattern[] { 1, 2, 3, 4, 5, 7, 8, 9, 16, 31, 64, 129, 500 };

// The paths this build and processor can run.
std::vector<simd::Path> runnablePaths()
{
    std::vector<simd::Path> paths;

    for (const auto path : simd::allPaths)
        if (simd::canRun (path))
            paths.push_back (path);

    return paths;
}

// Processes both channels in the block pattern, on a path or (no path) through process.
void processInBlocks (GainStage& stage, const simd::Path* path, float* left, float* right, size_t length)
{
    size_t start = 0;

    for (size_t b = 0; start < length; ++b)
    {
        const size_t n = std::min (length - start, (size_t) blockPattern[b % std::size (blockPattern)]);
        float* r = right != nullptr ? right + start : nullptr;

        if (path != nullptr)
            stage.processOn (*path, left + start, r, (int) n);
        else
            stage.process (left + start, r, (int) n);

        start += n;
    }
}

enum class Layout
{
    oneChannel,
    twoChannels,
    twoChannelStageGivenOne
};

// Runs the test channels through a settled stage in the block pattern and reports, up to
// budget of them, the samples that differ from the gain law; returns how many it reported.
int reportDeviations (const Settings& s, Layout layout, const simd::Path* path, const std::vector<float>& inLeft, const std::vector<float>& inRight, int budget)
{
    const int numChannels = layout == Layout::oneChannel ? 1 : 2;
    const auto m = expectedMatrix (s, numChannels);
    const bool neutral = expectedNeutral (s, numChannels);
    auto stage = settledStage (s, numChannels);
    const auto where = ::testing::Message() << "trim " << s.trim << ", balance " << s.balance << ", invert " << s.invertLeft << s.invertRight
                                            << ", mono " << s.mono << ", layout " << (int) layout << ", path "
                                            << (path != nullptr ? simd::getName (*path) : "dispatched");

    if (stage.getCurrent() != m)
    {
        ADD_FAILURE() << where << ": the settled matrix is not the gain law's";
        return budget;
    }

    auto left = inLeft;
    auto right = inRight;
    processInBlocks (stage, path, left.data(), layout == Layout::twoChannelStageGivenOne ? nullptr : right.data(), left.size());
    int reported = 0;

    for (size_t i = 0; i < left.size() && reported < budget; ++i)
    {
        const double L = (double) inLeft[i];
        const double R = (double) inRight[i];
        float expectL = inLeft[i], expectR = inRight[i];

        if (layout == Layout::twoChannels && ! neutral)
        {
            expectL = (float) (R * m[1] + L * m[0]);
            expectR = (float) (R * m[3] + L * m[2]);
        }
        else if (layout != Layout::twoChannels && ! neutral)
        {
            expectL = (float) (L * m[0]);
        }

        // A neutral stage leaves every bit alone, even a signalling NaN's.
        const bool leftOk = neutral ? sameBits (left[i], expectL) : sameValue (left[i], expectL);
        const bool rightOk = sameBits (right[i], expectR) || (! neutral && layout == Layout::twoChannels && sameValue (right[i], expectR));

        if (! leftOk || ! rightOk)
        {
            ++reported;
            ADD_FAILURE() << where << ", sample " << i << ": got " << left[i] << " " << right[i]
                          << ", expected " << expectL << " " << expectR;
        }
    }

    return reported;
}
} // namespace

TEST (GainStage, SettledOutputFollowsTheGainLawForEverySettingAndPath)
{
    // Every combination of the settings, on one channel, two channels, and a two-channel
    // stage handed only its left channel; on every path and through process.
    constexpr size_t length = 1500;
    const auto inLeft = testChannel (1, length);
    const auto inRight = testChannel (2, length);
    auto paths = runnablePaths();
    std::vector<const simd::Path*> routes { nullptr };

    for (const auto& path : paths)
        routes.push_back (&path);

    int failures = 0;

    for (const float trim : { 0.0f, -6.0f, 24.0f, -24.0f, 0.1f })
        for (const float balance : { 0.0f, 50.0f, -100.0f, 100.0f, -12.5f })
            for (const int flags : { 0, 1, 2, 3, 4, 5, 6, 7 })
                for (const auto layout : { Layout::oneChannel, Layout::twoChannels, Layout::twoChannelStageGivenOne })
                    for (const auto* path : routes)
                    {
                        const Settings s { trim, balance, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0 };
                        failures += reportDeviations (s, layout, path, inLeft, inRight, 10 - failures);
                    }
}

TEST (GainStage, EveryPathHandsOverFromTheRampExactly)
{
    // A ramp that ends inside a block, on its first or last sample, or right at a block
    // boundary: the rest of the block runs on the path's own loop and must agree with the
    // scalar one bit for bit. A ramp back to neutral leaves the sample it ends on untouched.
    struct Case
    {
        const char* name;
        Settings to;
        std::vector<int> blocks;
    };

    const Case cases[] {
        { "endsMidBlock", { -6.0f, 30.0f, false, true, true }, { 1500 } },
        { "endsOnLastSample", { -6.0f }, { 960, 37 } },
        { "endsOnFirstSample", { 3.0f, 0.0f, true }, { 959, 45 } },
        { "tinyBlocks", { -6.0f, -70.0f, false, false, true }, { 3 } },
        { "backToNeutral", {}, { 955, 64 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const bool backToNeutral = std::string (c.name) == "backToNeutral";
        auto inLeft = testChannel (3, 1200);
        auto inRight = testChannel (4, 1200);

        if (backToNeutral)
        {
            // Values that any arithmetic would change, on the sample the ramp ends on.
            inLeft[959] = std::numeric_limits<float>::signaling_NaN();
            inRight[959] = -0.0f;
        }

        std::vector<float> reference[2];

        for (const auto path : runnablePaths())
        {
            // "backToNeutral" starts from a non-neutral setting; the others from neutral.
            auto stage = settledStage (backToNeutral ? Settings { -6.0f, 20.0f, true, true, true } : Settings {});
            stage.setTrim (c.to.trim);
            stage.setBalance (c.to.balance);
            stage.setPolarity (c.to.invertLeft, c.to.invertRight);
            stage.setMono (c.to.mono);

            auto left = inLeft, right = inRight;
            size_t start = 0;

            for (size_t b = 0; start < left.size(); ++b)
            {
                const size_t n = std::min (left.size() - start, (size_t) c.blocks[b % c.blocks.size()]);
                stage.processOn (path, left.data() + start, right.data() + start, (int) n);
                start += n;
            }

            EXPECT_EQ (stage.getCurrent(), stage.getTarget());

            if (path == simd::Path::scalar)
            {
                reference[0] = left;
                reference[1] = right;

                // The sample the ramp ends on (the 960th) gets exactly the target.
                const auto m = stage.getTarget();
                const double L = (double) inLeft[959], R = (double) inRight[959];

                if (backToNeutral)
                    EXPECT_TRUE (sameBits (left[959], inLeft[959]) && sameBits (right[959], inRight[959]));
                else
                    EXPECT_TRUE (sameValue (left[959], (float) (R * m[1] + L * m[0])));

                continue;
            }

            for (size_t i = 0; i < left.size(); ++i)
                ASSERT_TRUE (sameValue (left[i], reference[0][i]) && sameValue (right[i], reference[1][i]))
                    << simd::getName (path) << ", sample " << i;
        }
    }
}
