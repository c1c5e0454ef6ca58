// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/TruePeakDetector.h"
#include "support/TruePeakOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
// The largest coefficient of the table, 7964 / 8192. It is exact in float as well as double, so
// the tests below can compare readings with EXPECT_EQ.
constexpr double largestTap = 0.97216796875;
// The largest magnitude among the first taps of the four phases, 239 / 8192: what a lone 1.0 reads
// while it is the newest sample.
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

        // Multiplying by 2^13 is exact in double, so a tap that is no multiple of 2^-13 would keep
        // a fraction and differ from its rounded value.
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

    // Had one of the empty calls cleared the history, these six zeros would read 0. They move the
    // 1.0 to an age of six samples, where it meets h[0][6], the largest tap.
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
    // The first block ends six samples after the impulse, so here the impulse is still seen at
    // ages 7 to 11. By the end of this block it is past the last tap.
    EXPECT_GT (detector.measure (silence.data(), 12), 0.0f);
    EXPECT_EQ (detector.measure (silence.data(), 12), 0.0f);
}

TEST (TruePeakDetector, ImpulseAtBlockEndIsFinishedByTheNextBlock)
{
    TruePeakDetector detector;
    std::vector<float> first { 0.0f, 0.0f, 1.0f };
    std::vector<float> second (6, 0.0f);
    // A reading covers what has arrived so far: the impulse is the newest sample and meets just
    // the first taps. The larger peak belongs to the next block, whose zeros push the impulse to
    // the middle of the filter.
    EXPECT_EQ (detector.measure (first.data(), 3), (float) largestFirstTap);
    EXPECT_EQ (detector.measure (second.data(), 6), (float) largestTap);
}

TEST (TruePeakDetector, NonFiniteSampleReadsAsHugeOverload)
{
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
    {
        std::vector<float> signal (10, 0.0f);
        signal[2] = bad;
        // A sample that is not finite counts as nonFiniteValue, with the same reading for NaN and
        // both infinities. Seven samples follow it, enough for it to reach the largest tap.
        EXPECT_EQ (measureAll (signal), (float) (TruePeakDetector::nonFiniteValue * largestTap)) << bad;
    }
}

TEST (TruePeakDetector, ResetForgetsHistory)
{
    TruePeakDetector detector;
    const float one = 1.0f;
    detector.measure (&one, 1);
    // Without the reset the 1.0 would pass through the taps during the silence and read
    // largestTap.
    detector.reset();
    std::vector<float> silence (12, 0.0f);
    EXPECT_EQ (detector.measure (silence.data(), 12), 0.0f);
}

struct SignalCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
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
    // Fills the history and drops the reading; 12 samples are enough for all the taps. With
    // steadyFrom 0 this is an empty block, and the measured part starts from silence.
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

// stepTransition is measured from the start, so it includes the overshoot at the jump. stepSteady
// is measured from 68 samples after the jump, when the taps see nothing but ones and each phase
// gives the sum of its coefficients, the largest being about 1.0016.
INSTANTIATE_TEST_SUITE_P (
    Signals,
    TruePeakReading,
    ::testing::Values (
        // Every sample is ±0.7071: the true peak exceeds the sample peak by about 3 dB.
        SignalCase { "quarterRateSine45DegreesOff", sine (12000.0, 48000.0, pi / 4.0, 4800), 12, 1.00516, 0.00005 },
        SignalCase { "fullScale997Hz", sine (997.0, 48000.0, 0.0, 48000), 12, 1.0010, 0.0002 },
        SignalCase { "stepTransition", step (32, 64), 0, 1.1158, 0.0002 },
        SignalCase { "stepSteady", step (32, 200), 100, 1.0016, 0.0002 }),
    [] (const auto& testInfo)
    { return std::string (testInfo.param.name); });

TEST (TruePeakDetector, QuarterRateSineReadsHigherDuringTheFirstSamples)
{
    // The figure of about 1.0096 belongs to a block that starts from silence.
    const auto signal = sine (12000.0, 48000.0, pi / 4.0, 64);
    // measureAll does no warm-up: during the first samples some taps still see the zeros of a new
    // detector, as if the sine were switched on abruptly. With the history filled first, the same
    // sine reads 1.00516.
    EXPECT_NEAR (measureAll (signal), 1.0096, 0.0002);
}

namespace
{
// Every instruction-set path, and the one measure picks by itself, against the oracle.
struct Route
{
    simd::Path path;
    bool dispatched; // through measure, not measureOn
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Route. It makes the route readable in failure messages.
void PrintTo (const Route& route, std::ostream* os)
{
    *os << (route.dispatched ? "dispatched " : "") << simd::getName (route.path);
}

class TruePeakPaths : public ::testing::TestWithParam<Route>
{
protected:
    // kernelsFor hands out other, runnable kernels for a path that cannot run here, so without the
    // skip such a route would pass while testing another path. A skip in SetUp also keeps the test
    // body from running.
    void SetUp() override
    {
        if (! simd::canRun (GetParam().path))
            GTEST_SKIP() << simd::getName (GetParam().path) << " is not available on this processor or build";
    }

    float measure (TruePeakDetector& detector, const float* samples, int n) const
    {
        return GetParam().dispatched ? detector.measure (samples, n) : detector.measureOn (GetParam().path, samples, n);
    }
};

struct TestSignal
{
    std::string name;
    std::vector<float> samples;
};

float fromBits (uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}

std::vector<TestSignal> testSignals()
{
    constexpr size_t length = 9000;
    std::mt19937 rng (1770);
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    std::uniform_int_distribution<uint32_t> bits;
    std::uniform_int_distribution<int> runLength (1, 50);
    const float inf = std::numeric_limits<float>::infinity();

    // Seven signals are added below, within the 16 reserved. noise is read again to build
    // nonFinite, after several more emplace_backs; a reallocation in between would leave it
    // dangling.
    std::vector<TestSignal> signals;
    signals.reserve (16); // the references taken below must outlive later emplace_backs

    auto& noise = signals.emplace_back (TestSignal { "noise", std::vector<float> (length) }).samples;

    for (auto& s : noise)
        s = unit (rng);

    // Any finite float: zeros, denormals and values near the largest float, so the order of
    // the sums shows in the result.
    auto& anyFinite = signals.emplace_back (TestSignal { "anyFiniteFloat", std::vector<float> (length) }).samples;

    for (auto& s : anyFinite)
        do
            s = fromBits (bits (rng));
        while (! std::isfinite (s));

    auto& denormals = signals.emplace_back (TestSignal { "denormals", std::vector<float> (length) }).samples;

    // The mask clears the exponent and keeps sign and fraction, which leaves a denormal or a zero
    // of either sign.
    for (auto& s : denormals)
        s = fromBits (bits (rng) & 0x807fffffu);

    auto& impulses = signals.emplace_back (TestSignal { "impulses", std::vector<float> (length, 0.0f) }).samples;

    for (size_t i = 5; i < length; i += (size_t) runLength (rng))
        impulses[i] = (i % 3 == 0) ? -1.0f : 1.0f;

    auto& steps = signals.emplace_back (TestSignal { "fullScaleSteps", std::vector<float> (length) }).samples;

    // The inner loop advances i. A run is at least one sample long, so the outer loop comes to an
    // end.
    for (size_t i = 0; i < length;)
    {
        const float level = (float) (std::uniform_int_distribution<int> (-1, 1) (rng));

        for (int n = runLength (rng); n > 0 && i < length; --n)
            steps[i++] = level;
    }

    auto& nonFinite = signals.emplace_back (TestSignal { "nonFinite", noise }).samples;
    const float specials[] { std::numeric_limits<float>::quiet_NaN(), inf, -inf, std::numeric_limits<float>::signaling_NaN(), fromBits (0xffc01234u) };

    // At 17 samples apart, each special leaves the 12 taps before the next arrives, so the kernels
    // also have to recover in between. Index 3 is a quiet NaN, 20 is inf, 37 is -inf.
    for (size_t i = 3, k = 0; i < length; i += 17, ++k)
        nonFinite[i] = specials[k % std::size (specials)];

    std::fill (nonFinite.begin() + 4000, nonFinite.begin() + 4020, inf);

    signals.push_back ({ "quarterRateSine", sine (12000.0, 48000.0, pi / 4.0, (int) length) });
    return signals;
}

// Block sizes around the vector width, the unrolled pair, the short-block limit and the
// widening chunk, and a random split.
std::vector<std::vector<int>> blockSplits (size_t length)
{
    // A split with one entry is repeated to the end of the signal: the callers index it with b %
    // split.size().
    std::vector<std::vector<int>> splits;

    for (const int size : { 1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 15, 16, 17, 23, 255, 256, 257, 511, 4096 })
        splits.push_back ({ size });

    splits.push_back ({ (int) length });

    std::mt19937 rng (48000);
    std::uniform_int_distribution<int> size (1, 700);
    std::vector<int> random;

    // Sizes are drawn until they cover the signal. The last may reach past its end; the callers
    // cut it with std::min.
    for (size_t total = 0; total < length; total += (size_t) random.back())
        random.push_back (size (rng));

    splits.push_back (random);
    return splits;
}

std::string describe (const std::vector<int>& split)
{
    return split.size() == 1 ? "blocks of " + std::to_string (split[0]) : "random blocks";
}
} // namespace

// The kernel's own result, in double before rounding, and the history it leaves, both bit
// for bit against the oracle and against the scalar loop.
TEST_P (TruePeakPaths, KernelMatchesOracleBitForBit)
{
    const auto& kernels = GetParam().dispatched ? simd::dispatched() : simd::kernelsFor (GetParam().path);
    const auto& scalar = simd::kernelsFor (simd::Path::scalar);

    for (const auto& signal : testSignals())
    {
        // Computed once over the whole signal, because the filter's values must not depend on how
        // it is cut into blocks. Each block is then compared with the values from start to end.
        const auto values = interpolatedValues (signal.samples);

        for (const auto& split : blockSplits (signal.samples.size()))
        {
            SCOPED_TRACE (signal.name + ", " + describe (split));
            std::array<double, 24> history {}, scalarHistory {};
            int w = 0, scalarW = 0;
            size_t start = 0;

            for (size_t b = 0; start < signal.samples.size(); ++b)
            {
                const size_t end = std::min (signal.samples.size(), start + (size_t) split[b % split.size()]);
                const int n = (int) (end - start);
                const double peak = kernels.truePeak (history.data(), w, signal.samples.data() + start, n);
                scalar.truePeak (scalarHistory.data(), scalarW, signal.samples.data() + start, n);

                ASSERT_EQ (peak, oracleMaxAbs (values, start, end)) << "block from " << start;
                ASSERT_EQ (w, scalarW) << "block from " << start;
                // Bytes, not values: 0.0 and -0.0 compare equal as doubles but differ here.
                ASSERT_EQ (std::memcmp (history.data(), scalarHistory.data(), sizeof (history)), 0) << "block from " << start;
                start = end;
            }
        }
    }
}

TEST_P (TruePeakPaths, MeasureMatchesOracleForAnyBlockSplit)
{
    for (const auto& signal : testSignals())
    {
        const auto values = interpolatedValues (signal.samples);

        for (const auto& split : blockSplits (signal.samples.size()))
        {
            SCOPED_TRACE (signal.name + ", " + describe (split));
            // The oracle's values start from silence, so history left over from the previous split
            // would falsify the first readings.
            TruePeakDetector detector;
            size_t start = 0;

            for (size_t b = 0; start < signal.samples.size(); ++b)
            {
                const size_t end = std::min (signal.samples.size(), start + (size_t) split[b % split.size()]);
                ASSERT_EQ (measure (detector, signal.samples.data() + start, (int) (end - start)), oraclePeak (values, start, end))
                    << "block from " << start;
                start = end;
            }
        }
    }
}

TEST_P (TruePeakPaths, ImpulseAndNonFiniteReadings)
{
    std::vector<float> signal (20, 0.0f);
    signal[5] = 1.0f;
    TruePeakDetector detector;
    EXPECT_EQ (measure (detector, signal.data(), 12), (float) largestTap);
    // The eight zeros carry the impulse from age 7 to 14, past the last tap at 11. The same zeros
    // fed again then read 0.
    EXPECT_GT (measure (detector, signal.data() + 12, 8), 0.0f);
    EXPECT_EQ (measure (detector, signal.data() + 12, 8), 0.0f);

    signal[5] = std::numeric_limits<float>::quiet_NaN();
    detector.reset();
    EXPECT_EQ (measure (detector, signal.data(), 12), (float) (TruePeakDetector::nonFiniteValue * largestTap));
    EXPECT_EQ (measure (detector, signal.data(), 0), 0.0f);
    EXPECT_EQ (measure (detector, nullptr, 4), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Paths,
                          TruePeakPaths,
                          ::testing::Values (Route { simd::Path::scalar, false },
                                             Route { simd::Path::sse2, false },
                                             Route { simd::Path::avx2, false },
                                             Route { simd::widestPath(), true }),
                          [] (const auto& testInfo)
                          { return testInfo.param.dispatched ? std::string ("dispatched") : std::string (simd::getName (testInfo.param.path)); });

TEST (TruePeakDetector, PathsMayTakeTurnsOnOneHistory)
{
    // The history is the same whichever path filled it, so a detector can change path
    // between any two blocks.
    std::vector<simd::Path> paths;

    // The scalar path has to run everywhere, so the list is not empty and b % paths.size() below
    // is defined.
    for (const auto path : simd::allPaths)
        if (simd::canRun (path))
            paths.push_back (path);

    // Copied out of the temporary vector; a reference to the element would dangle after this
    // statement.
    const auto signal = testSignals()[0].samples;
    const auto values = interpolatedValues (signal);
    std::mt19937 rng (2);
    // Blocks of at most 40 samples make at least 225 turns, and a block shorter than the 12 taps
    // depends throughout on history that another path wrote.
    std::uniform_int_distribution<int> size (1, 40);
    TruePeakDetector detector;
    size_t start = 0;

    for (size_t b = 0; start < signal.size(); ++b)
    {
        const size_t end = std::min (signal.size(), start + (size_t) size (rng));
        const auto path = paths[b % paths.size()];
        ASSERT_EQ (detector.measureOn (path, signal.data() + start, (int) (end - start)), oraclePeak (values, start, end))
            << simd::getName (path) << ", block from " << start;
        start = end;
    }
}
