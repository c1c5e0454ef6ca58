// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/TruePeakDetector.h"
#include "support/TruePeakOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr double largestTap = 0.97216796875;
constexpr double largestFirstTap = 0.0291748046875;
constexpr double pi = 3.14159265358979323846;

float measureAll (const std::vector<float>& signal)
{
    TruePeakDetector detector;
    return detector.measure (signal.data(), (int) signal.size());
}

std::vector<float> sine (double frequency, double sampleRate, double phase, int length)
{
    std::vector<float> s ((size_t) length);

    for (int i = 0; i < length; ++i)
        s[(size_t) i] = (float) std::sin (2.0 * pi * frequency * i / sampleRate + phase);

    return s;
}
} // namespace

TEST (TruePeakDetector, CoefficientTableIsTheStandardOne)
{
    // Phase 3 is phase 0 reversed and phase 2 is phase 1 reversed; every tap is a multiple of 2^-13.
    const auto& h = TruePeakDetector::coefficients;

    for (int k = 0; k < 12; ++k)
    {
        EXPECT_EQ (h[3][k], h[0][11 - k]);
        EXPECT_EQ (h[2][k], h[1][11 - k]);

        for (int p = 0; p < 4; ++p)
            EXPECT_EQ (h[p][k] * 8192.0, std::round (h[p][k] * 8192.0));
    }

    EXPECT_EQ (h[0][0], 0.0017089843750);
    EXPECT_EQ (h[0][6], largestTap);
    EXPECT_EQ (h[1][0], -largestFirstTap);
}

TEST (TruePeakDetector, SilenceAndEmptyBlocksReadZero)
{
    TruePeakDetector detector;
    std::vector<float> silence (64, 0.0f);
    EXPECT_EQ (detector.measure (silence.data(), 64), 0.0f);
    EXPECT_EQ (detector.measure (silence.data(), 0), 0.0f);
    EXPECT_EQ (detector.measure (nullptr, 0), 0.0f);
    EXPECT_EQ (detector.measure (silence.data(), -3), 0.0f);
}

TEST (TruePeakDetector, EmptyBlockLeavesHistoryAlone)
{
    TruePeakDetector detector;
    const float one = 1.0f;
    EXPECT_EQ (detector.measure (&one, 1), (float) largestFirstTap);
    EXPECT_EQ (detector.measure (&one, 0), 0.0f);
    EXPECT_EQ (detector.measure (&one, -1), 0.0f);

    std::vector<float> after (6, 0.0f);
    EXPECT_EQ (detector.measure (after.data(), 6), (float) largestTap);
}

TEST (TruePeakDetector, ImpulseReadsLargestTapOnceItsNeighboursAreIn)
{
    std::vector<float> signal (20, 0.0f);
    signal[5] = 1.0f;
    TruePeakDetector detector;

    // A block that covers the impulse and the 6 samples after it.
    EXPECT_EQ (detector.measure (signal.data(), 12), (float) largestTap);

    // Once the impulse has left the 12-sample history, silence reads 0 again.
    std::vector<float> silence (12, 0.0f);
    EXPECT_GT (detector.measure (silence.data(), 12), 0.0f);
    EXPECT_EQ (detector.measure (silence.data(), 12), 0.0f);
}

TEST (TruePeakDetector, ImpulseAtBlockEndIsFinishedByTheNextBlock)
{
    TruePeakDetector detector;
    std::vector<float> first { 0.0f, 0.0f, 1.0f };
    std::vector<float> second (6, 0.0f);
    EXPECT_EQ (detector.measure (first.data(), 3), (float) largestFirstTap);
    EXPECT_EQ (detector.measure (second.data(), 6), (float) largestTap);
}

TEST (TruePeakDetector, NonFiniteSampleReadsAsHugeOverload)
{
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        std::vector<float> signal (10, 0.0f);
        signal[2] = bad;
        EXPECT_EQ (measureAll (signal), (float) (TruePeakDetector::nonFiniteValue * largestTap)) << bad;
    }
}

TEST (TruePeakDetector, ResetForgetsHistory)
{
    TruePeakDetector detector;
    const float one = 1.0f;
    detector.measure (&one, 1);
    detector.reset();
    std::vector<float> silence (12, 0.0f);
    EXPECT_EQ (detector.measure (silence.data(), 12), 0.0f);
}

struct SignalCase
{
    const char* name;
    std::vector<float> signal;
    size_t steadyFrom; // the first sample of the part measured below
    double expected;
    double tolerance;
};

class TruePeakReading : public ::testing::TestWithParam<SignalCase>
{
};

TEST_P (TruePeakReading, MatchesKnownTruePeak)
{
    const auto& c = GetParam();
    TruePeakDetector detector;
    detector.measure (c.signal.data(), (int) c.steadyFrom);
    const float peak = detector.measure (c.signal.data() + c.steadyFrom, (int) (c.signal.size() - c.steadyFrom));
    EXPECT_NEAR (peak, c.expected, c.tolerance);
}

std::vector<float> step (int silent, int total)
{
    std::vector<float> s ((size_t) total, 1.0f);
    std::fill (s.begin(), s.begin() + silent, 0.0f);
    return s;
}

INSTANTIATE_TEST_SUITE_P (
    Signals,
    TruePeakReading,
    ::testing::Values (
        // Every sample is ±0.7071: the true peak exceeds the sample peak by about 3 dB.
        SignalCase { "quarterRateSine45DegreesOff", sine (12000.0, 48000.0, pi / 4.0, 4800), 12, 1.00516, 0.00005 },
        SignalCase { "fullScale997Hz", sine (997.0, 48000.0, 0.0, 48000), 12, 1.0010, 0.0002 },
        SignalCase { "stepTransition", step (32, 64), 0, 1.1158, 0.0002 },
        SignalCase { "stepSteady", step (32, 200), 100, 1.0016, 0.0002 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (TruePeakDetector, QuarterRateSineReadsHigherDuringTheFirstSamples)
{
    // The figure of about 1.0096 belongs to a block that starts from silence.
    const auto signal = sine (12000.0, 48000.0, pi / 4.0, 64);
    EXPECT_NEAR (measureAll (signal), 1.0096, 0.0002);
}

TEST (TruePeakDetector, AnyBlockSplitGivesTheSameInterpolatedValues)
{
    std::mt19937 rng (1770);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> signal (20000);

    for (auto& s : signal)
        s = dist (rng);

    // Some impulses and extremes among the noise.
    signal[100] = 1.0f;
    signal[5000] = std::numeric_limits<float>::infinity();
    signal[12000] = std::numeric_limits<float>::denorm_min();

    const auto values = interpolatedValues (signal);

    for (const int blockSize : { 1, 3, 7, 12, 13, 511, 4096, 20000 })
    {
        TruePeakDetector detector;
        size_t start = 0;
        bool allEqual = true;

        while (start < signal.size())
        {
            const size_t end = std::min (signal.size(), start + (size_t) blockSize);
            const float peak = detector.measure (signal.data() + start, (int) (end - start));
            allEqual = allEqual && peak == oraclePeak (values, start, end);
            start = end;
        }

        EXPECT_TRUE (allEqual) << "block size " << blockSize;
    }
}
