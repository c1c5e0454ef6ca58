// SPDX-License-Identifier: AGPL-3.0-or-later
// The loudness meter against the EBU's test signals (Tech 3341 and 3342), built from their
// definitions: stereo 1 kHz sines, both channels alike, levels in dBFS.
#include "dsp/LoudnessMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

struct Segment
{
    double dbfs, seconds;
};

/** The meter fed with 1 kHz sine segments, in pieces of an odd size (so that no boundary
    of the meter lines up with one of the feed). */
LoudnessMeter measure (const std::vector<Segment>& segments, double rate, int repeats = 1)
{
    LoudnessMeter meter (rate, 2);
    std::vector<float> piece;
    // The sample counter runs on across segments and repeats, so the phase is continuous.
    // Restarting it could put a jump in the waveform, and the click would add energy away from 1
    // kHz.
    long long n = 0;

    for (int r = 0; r < repeats; ++r)
        for (const auto& s : segments)
        {
            // Peak level to linear: -20 gives 10^-1 = 0.1, and minus infinity gives 0, true
            // silence.
            const auto amplitude = std::pow (10.0, s.dbfs / 20.0);
            // Rounded because the product may fall just under a whole number: 1.34 s at 48 kHz has
            // to be 64320 samples, and truncation could lose one.
            piece.resize ((size_t) std::llround (s.seconds * rate));

            for (auto& v : piece)
                v = (float) (amplitude * std::sin (2.0 * pi * 1000.0 * (double) n++ / rate));

            // The last piece is whatever remains: 20 s at 48 kHz is 960000 samples, that is 776
            // pieces of 1237 and one of 88.
            for (size_t start = 0; start < piece.size(); start += 1237)
            {
                const float* channels[] = { piece.data() + start, piece.data() + start };
                meter.process (channels, (int) std::min<size_t> (1237, piece.size() - start));
            }
        }

    return meter;
}
} // namespace

TEST (LoudnessMeter, KWeightingAt48kHzIsTheStandardsTable)
{
    const auto [shelf, highPass] = LoudnessMeter::kWeighting (48000.0);
    // For the terms given as rounded decimals. The high-pass numerator is whole numbers and has to
    // match exactly.
    const double tolerance = 1e-8;
    EXPECT_NEAR (shelf.b0, 1.53512485958697, tolerance);
    EXPECT_NEAR (shelf.b1, -2.69169618940638, tolerance);
    EXPECT_NEAR (shelf.b2, 1.19839281085285, tolerance);
    EXPECT_NEAR (shelf.a1, -1.69065929318241, tolerance);
    EXPECT_NEAR (shelf.a2, 0.73248077421585, tolerance);
    EXPECT_EQ (highPass.b0, 1.0);
    EXPECT_EQ (highPass.b1, -2.0);
    EXPECT_EQ (highPass.b2, 1.0);
    EXPECT_NEAR (highPass.a1, -1.99004745483398, tolerance);
    EXPECT_NEAR (highPass.a2, 0.99007225036621, tolerance);
}

TEST (LoudnessMeter, EbuTestSignals)
{
    enum class Figure
    {
        integrated,
        range,
        shortTermAfterThreeSeconds,
    };

    struct Case
    {
        std::string name;
        std::vector<Segment> segments;
        int repeats;
        double rate;
        Figure figure;
        // In LUFS for the integrated and short-term figures, in LU for the range.
        double expected, tolerance;
    };

    // The expected figures follow from mean power and gating. In 3341 #9 any 3 s window holds 1.34
    // s at -20 and 1.66 s at -30, so (1.34 * 0.01 + 1.66 * 0.001) / 3 = 0.00502, about -23 dB. In
    // 3341 #3 the -36 parts fall below the relative gate, about -34.2, and the -23 part alone
    // counts. In 3342 #4 the -50 parts are gated out, which leaves -35 to -20, a range of 15.
    const std::vector<Case> cases {
        { "3341 #1", { { -23, 20 } }, 1, 48000, Figure::integrated, -23, 0.1 },
        { "3341 #1 at 44.1 kHz", { { -23, 20 } }, 1, 44100, Figure::integrated, -23, 0.1 },
        { "3341 #1 at 96 kHz", { { -23, 20 } }, 1, 96000, Figure::integrated, -23, 0.1 },
        { "3341 #2", { { -33, 20 } }, 1, 48000, Figure::integrated, -33, 0.1 },
        { "3341 #3", { { -36, 10 }, { -23, 60 }, { -36, 10 } }, 1, 48000, Figure::integrated, -23, 0.1 },
        { "3341 #4", { { -72, 10 }, { -36, 10 }, { -23, 60 }, { -36, 10 }, { -72, 10 } }, 1, 48000, Figure::integrated, -23, 0.1 },
        { "3341 #5", { { -26, 20 }, { -20, 20.1 }, { -26, 20 } }, 1, 48000, Figure::integrated, -23, 0.1 },
        { "3341 #9", { { -20, 1.34 }, { -30, 1.66 } }, 20, 48000, Figure::shortTermAfterThreeSeconds, -23, 0.1 },
        { "3342 #1", { { -20, 20 }, { -30, 20 } }, 1, 48000, Figure::range, 10, 1 },
        { "3342 #2", { { -20, 20 }, { -15, 20 } }, 1, 48000, Figure::range, 5, 1 },
        { "3342 #3", { { -40, 20 }, { -20, 20 } }, 1, 48000, Figure::range, 20, 1 },
        { "3342 #4", { { -50, 20 }, { -35, 20 }, { -20, 20 }, { -35, 20 }, { -50, 20 } }, 1, 48000, Figure::range, 15, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto meter = measure (c.segments, c.rate, c.repeats);

        switch (c.figure)
        {
            case Figure::integrated:
                // An empty optional must not be dereferenced. ASSERT leaves the whole test, so
                // later rows are not run.
                ASSERT_TRUE (meter.integrated().has_value());
                EXPECT_NEAR (*meter.integrated(), c.expected, c.tolerance);
                break;

            case Figure::range:
                ASSERT_TRUE (meter.loudnessRange().has_value());
                EXPECT_NEAR (*meter.loudnessRange(), c.expected, c.tolerance);
                break;

            case Figure::shortTermAfterThreeSeconds:
                // An empty history would pass the loop below without a single comparison.
                ASSERT_FALSE (meter.shortTermHistory().empty());

                for (auto lufs : meter.shortTermHistory())
                    ASSERT_NEAR (lufs, c.expected, c.tolerance);

                break;
        }
    }

    // A steady sine: the momentary and short-term maxima are its loudness too.
    const auto steady = measure ({ { -23, 20 } }, 48000);
    EXPECT_NEAR (*steady.maxMomentary(), -23, 0.1);
    EXPECT_NEAR (*steady.maxShortTerm(), -23, 0.1);
}

TEST (LoudnessMeter, NothingToGate)
{
    struct Case
    {
        std::string name;
        std::vector<Segment> segments;
        // Whether each maximum exists at all. The maxima are not gated: 5 s at -75 has both,
        // though none of it reaches the integrated loudness.
        bool momentary, shortTerm;
    };

    // Silence (below the absolute gate), and programmes shorter than one block of each kind.
    for (const auto& c : { Case { "silence", { { -HUGE_VAL, 5 } }, false, false },
                           Case { "below the gate", { { -75, 5 } }, true, true },
                           Case { "0.3 s", { { -20, 0.3 } }, false, false },
                           Case { "2.9 s", { { -20, 2.9 } }, true, false } })
    {
        SCOPED_TRACE (c.name);
        const auto meter = measure (c.segments, 48000);
        // Of these rows, 2.9 s alone has blocks that pass the gate, being longer than 400 ms. It
        // is too short for a 3 s block, so its range stays empty too.
        EXPECT_EQ (meter.integrated().has_value(), c.name == "2.9 s");
        EXPECT_FALSE (meter.loudnessRange().has_value());
        EXPECT_EQ (meter.maxMomentary().has_value(), c.momentary);
        EXPECT_EQ (meter.maxShortTerm().has_value(), c.shortTerm);
    }
}
