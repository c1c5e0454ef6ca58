// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/GainStage.h"
#include "dsp/TruePeakDetector.h"
#include "plugin/KavroAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr int blockSize = 512;

std::vector<float> noise (unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v (blockSize);

    for (auto& x : v)
        x = dist (rng);

    return v;
}

// Time per sample and channel, shown in seconds with SI prefixes (n = ns).
void perSample (benchmark::State& state, int channels)
{
    const auto items = (double) state.iterations() * blockSize * channels;
    state.counters["per_sample"] = benchmark::Counter (items, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** The detector written the plain way: a ring buffer with wrap-around indexing. */
class PlainTruePeak
{
public:
    float measure (const float* samples, int n)
    {
        double peak = 0.0;

        for (int i = 0; i < n; ++i)
        {
            ring[pos] = std::isfinite (samples[i]) ? (double) samples[i] : TruePeakDetector::nonFiniteValue;

            for (const auto& phase : TruePeakDetector::coefficients)
            {
                double y = 0.0;

                for (int k = 0; k < 12; ++k)
                    y += phase[k] * ring[(pos + 12 - (size_t) k) % 12];

                peak = std::max (peak, std::abs (y));
            }

            pos = (pos + 1) % 12;
        }

        return (float) peak;
    }

private:
    double ring[12] {};
    size_t pos = 0;
};
} // namespace

static void Baseline_Memcpy (benchmark::State& state)
{
    const auto src = noise (1);
    std::vector<float> dst (blockSize);

    for (auto _ : state)
    {
        std::memcpy (dst.data(), src.data(), blockSize * sizeof (float));
        benchmark::DoNotOptimize (dst.data());
        benchmark::ClobberMemory();
    }

    perSample (state, 1);
}
BENCHMARK (Baseline_Memcpy);

static void Baseline_PlainDetectorLoop (benchmark::State& state)
{
    const auto src = noise (2);
    PlainTruePeak detector;

    for (auto _ : state)
        benchmark::DoNotOptimize (detector.measure (src.data(), blockSize));

    perSample (state, 1);
}
BENCHMARK (Baseline_PlainDetectorLoop);

static void TruePeakDetector_Measure (benchmark::State& state)
{
    const auto src = noise (3);
    TruePeakDetector detector;

    for (auto _ : state)
        benchmark::DoNotOptimize (detector.measure (src.data(), blockSize));

    perSample (state, 1);
}
BENCHMARK (TruePeakDetector_Measure);

enum class GainCase
{
    neutral,
    steady,
    ramping,
    mono
};

static void GainStage_Process (benchmark::State& state)
{
    const auto which = (GainCase) state.range (0);
    auto left = noise (4), right = noise (5);
    GainStage stage;

    if (which == GainCase::steady)
        stage.setTrim (-6.0f);

    if (which == GainCase::mono)
        stage.setMono (true);

    stage.prepare (48000.0, 2);
    bool flip = false;

    for (auto _ : state)
    {
        if (which == GainCase::ramping)
        {
            // A fresh ramp every block: the worst case, every sample on the ramp.
            stage.setTrim ((flip = ! flip) ? -6.0f : -5.0f);
        }

        stage.process (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }

    perSample (state, 2);
}
BENCHMARK (GainStage_Process)
    ->ArgName ("neutral_steady_ramping_mono")
    ->Arg ((int) GainCase::neutral)
    ->Arg ((int) GainCase::steady)
    ->Arg ((int) GainCase::ramping)
    ->Arg ((int) GainCase::mono);

static void Processor_ProcessBlockStereo (benchmark::State& state)
{
    KavroAudioProcessor processor;
    processor.trimParam->setValueNotifyingHost (processor.trimParam->convertTo0to1 (-3.0f));
    processor.prepareToPlay (48000.0, blockSize);

    auto left = noise (6), right = noise (7);
    float* channels[] = { left.data(), right.data() };
    juce::AudioBuffer<float> buffer (channels, 2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::ClobberMemory();
    }

    perSample (state, 2);
}
BENCHMARK (Processor_ProcessBlockStereo);

BENCHMARK_MAIN();
