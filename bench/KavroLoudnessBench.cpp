// SPDX-License-Identifier: AGPL-3.0-or-later
// The renderer's measurement of a file (loudness: integrated, range, momentary and short-term;
// and the true peak per channel) against libebur128 doing the same on the same audio in the
// same run: EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK.
//
// Both take one minute of stereo noise at 48 kHz in blocks of 4096 frames, each in its own
// layout (libebur128 interleaved, the renderer one array per channel). "realtime_x" is seconds
// of audio per second; the ratio is libebur128's time over the renderer's (above 1: faster).
#include "dsp/LoudnessMeter.h"
#include "dsp/TruePeakDetector.h"

#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
constexpr double rate = 48000.0, seconds = 60.0;
constexpr int block = 4096;

struct Audio
{
    std::array<std::vector<float>, 2> channels;
    std::vector<float> interleaved;
};

const Audio& audio()
{
    static const Audio a = []
    {
        Audio made;
        std::mt19937 rng (7);
        std::normal_distribution<float> dist (0.0f, 0.1f);
        const auto frames = (size_t) (rate * seconds);

        for (auto& c : made.channels)
            c.resize (frames);

        made.interleaved.resize (2 * frames);

        for (size_t i = 0; i < frames; ++i)
            for (size_t c = 0; c < 2; ++c)
                made.interleaved[2 * i + c] = made.channels[c][i] = dist (rng);

        return made;
    }();
    return a;
}

double renderer()
{
    const auto& a = audio();
    LoudnessMeter loudness (rate, 2);
    std::array<TruePeakDetector, 2> peaks;
    float peak = 0.0f;
    const auto frames = (int) a.channels[0].size();

    for (int start = 0; start < frames; start += block)
    {
        const int n = std::min (block, frames - start);
        const float* channels[] = { a.channels[0].data() + start, a.channels[1].data() + start };
        loudness.process (channels, n);

        for (size_t c = 0; c < 2; ++c)
            peak = std::max (peak, peaks[c].measure (channels[c], n));
    }

    return *loudness.integrated() + *loudness.loudnessRange() + *loudness.maxShortTerm() + peak;
}

double reference()
{
    const auto& a = audio();
    auto* state = ebur128_init (2, (unsigned long) rate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    const auto frames = a.channels[0].size();

    for (size_t start = 0; start < frames; start += block)
        ebur128_add_frames_float (state, a.interleaved.data() + 2 * start, std::min ((size_t) block, frames - start));

    double integrated = 0, range = 0, peak = 0;
    ebur128_loudness_global (state, &integrated);
    ebur128_loudness_range (state, &range);
    ebur128_true_peak (state, 0, &peak);
    ebur128_destroy (&state);
    return integrated + range + peak;
}

void measure (benchmark::State& state, double (*how)())
{
    for (auto _ : state)
        benchmark::DoNotOptimize (how());

    state.counters["realtime_x"] = benchmark::Counter (seconds * (double) state.iterations(), benchmark::Counter::kIsRate);
}

/** Both in turns, so that a machine that slows down weighs on both alike. */
void paired (benchmark::State& state)
{
    double ours = 0, theirs = 0;

    for (auto _ : state)
    {
        for (auto [how, total] : { std::pair { &renderer, &ours }, std::pair { &reference, &theirs } })
        {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize (how());
            *total += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }
    }

    state.counters["ratio"] = theirs / ours;
}
} // namespace

BENCHMARK_CAPTURE (measure, renderer, &renderer)->Name ("measure/renderer/60s")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (measure, libebur128, &reference)->Name ("measure/libebur128/60s")->Unit (benchmark::kMillisecond);
BENCHMARK (paired)->Name ("measure/libebur128_over_renderer")->Unit (benchmark::kMillisecond)->Iterations (5);

BENCHMARK_MAIN();
