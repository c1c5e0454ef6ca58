// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/GainStage.h"
#include "dsp/Simd.h"
#include "dsp/TruePeakDetector.h"
#include "plugin/KavroAudioProcessor.h"
#include "support/Noise.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Speed of the audio path in ns per sample per channel ("per_sample"), beside two baselines
// measured in the same run: a memcpy of the same buffer (the floor for touching the audio at
// all) and the detector written the plain way. The table at the end gives every result as a
// multiple of each baseline.

namespace
{
constexpr int blockSize = 512;

/** A block of the tests' seeded noise. */
std::vector<float> noise (unsigned seed, int length = blockSize)
{
    return testsupport::noise ((std::size_t) length, seed);
}

void perSample (benchmark::State& state, int samplesPerIteration, int channels)
{
    const auto items = (double) state.iterations() * samplesPerIteration * channels;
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

//==============================================================================
void baselineMemcpy (benchmark::State& state)
{
    const auto src = noise (1);
    std::vector<float> dst (blockSize);

    for (auto _ : state)
    {
        std::memcpy (dst.data(), src.data(), blockSize * sizeof (float));
        benchmark::DoNotOptimize (dst.data());
        benchmark::ClobberMemory();
    }

    perSample (state, blockSize, 1);
}

void baselinePlainDetectorLoop (benchmark::State& state)
{
    const auto src = noise (2);
    PlainTruePeak detector;

    for (auto _ : state)
        benchmark::DoNotOptimize (detector.measure (src.data(), blockSize));

    perSample (state, blockSize, 1);
}

//==============================================================================
// A path, or the one the detector and the gain stage pick by themselves.
struct Route
{
    std::string name;
    bool dispatched;
    simd::Path path;
};

std::vector<Route> routes()
{
    std::vector<Route> r;

    for (const auto path : simd::allPaths)
        if (simd::canRun (path))
            r.push_back ({ simd::getName (path), false, path });

    r.push_back ({ "dispatched", true, simd::widestPath() });
    return r;
}

void detectorMeasure (benchmark::State& state, Route route, int block)
{
    // Blocks walk through a longer signal, so short blocks do not measure one sample forever.
    const auto src = noise (3, 4096);
    TruePeakDetector detector;
    size_t start = 0;

    for (auto _ : state)
    {
        const float* p = src.data() + start;
        benchmark::DoNotOptimize (route.dispatched ? detector.measure (p, block) : detector.measureOn (route.path, p, block));
        start = (start + (size_t) block) % (src.size() - (size_t) block + 1);
    }

    perSample (state, block, 1);
}

//==============================================================================
enum class GainCase
{
    neutral, // default settings: no sample is touched
    trim, // two channels, trim only
    fullMatrix, // two channels, mono with balance and a polarity flip: all four coefficients
    oneChannel, // one-channel instance with trim
    ramping // a fresh ramp every block: every sample on the ramp
};

void gainProcess (benchmark::State& state, Route route, GainCase which)
{
    auto left = noise (4), right = noise (5);
    GainStage stage;

    if (which == GainCase::trim || which == GainCase::oneChannel)
        stage.setTrim (-6.0f);

    if (which == GainCase::fullMatrix)
    {
        stage.setMono (true);
        stage.setBalance (30.0f);
        stage.setPolarity (true, false);
    }

    const int channels = which == GainCase::oneChannel ? 1 : 2;
    stage.prepare (48000.0, channels);
    bool flip = false;

    for (auto _ : state)
    {
        if (which == GainCase::ramping)
            stage.setTrim ((flip = ! flip) ? -6.0f : -5.0f);

        if (route.dispatched)
            stage.process (left.data(), right.data(), blockSize);
        else
            stage.processOn (route.path, left.data(), right.data(), blockSize);

        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }

    perSample (state, blockSize, channels);
}

//==============================================================================
// The whole audio callback of a stereo instance: parameter sync, gain stage, two detectors
// and six compare-and-exchange loops. At 1 and 32 samples the per-block work dominates.
void processorProcessBlock (benchmark::State& state, int block)
{
    KavroAudioProcessor processor;
    processor.trimParam.setValueNotifyingHost (processor.trimParam.convertTo0to1 (-3.0f));
    processor.prepareToPlay (48000.0, block);

    auto left = noise (6, block), right = noise (7, block);
    float* channels[] = { left.data(), right.data() };
    juce::AudioBuffer<float> buffer (channels, 2, block);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::ClobberMemory();
    }

    perSample (state, block, 2);
}

// The per-block pieces on their own: reading the five parameters into the gain stage when
// nothing changed, and the six compare-and-exchange loops when no peak rises.
void perBlockParameterSync (benchmark::State& state)
{
    KavroAudioProcessor processor;
    GainStage stage;
    stage.prepare (48000.0, 2);

    for (auto _ : state)
    {
        stage.setTrim (processor.trimParam.get());
        stage.setPolarity (processor.invLParam.get(), processor.invRParam.get());
        stage.setMono (processor.monoParam.get());
        stage.setBalance (processor.balanceParam.get());
        benchmark::ClobberMemory();
    }
}

void perBlockRaisePeaks (benchmark::State& state)
{
    std::atomic<float> shared[5] { { 1.0f }, { 1.0f }, { 1.0f }, { 1.0f }, { 1.0f } };
    float value = 0.5f;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (value);

        for (int c = 0; c < 2; ++c)
        {
            KavroAudioProcessor::raisePeak (shared[c], value);
            KavroAudioProcessor::raisePeak (shared[2 + c], value);
            KavroAudioProcessor::raisePeak (shared[4], value);
        }
    }
}

//==============================================================================
// Collects per_sample and, after the run, prints every result beside the two baselines:
// as a multiple of the memcpy floor, and as the speed-up over the plain detector loop.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            const auto it = run.counters.find ("per_sample");

            if (it == run.counters.end())
                continue;

            // With repetitions, the median stands for the benchmark.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";

            if (run.run_type != Run::RT_Iteration && ! median)
                continue;

            const auto name = run.run_name.str();

            if (perSampleNs.count (name) == 0)
                names.push_back (name);

            perSampleNs[name] = it->second.value * 1.0e9;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double floor = lookUp ("Baseline/memcpy");
        const double plain = lookUp ("Baseline/plainDetectorLoop");

        if (floor <= 0.0 || plain <= 0.0)
            return;

        std::printf ("\n%-44s %12s %10s %12s\n", "ns per sample per channel", "ns", "x memcpy", "plain loop /");

        for (const auto& name : names)
        {
            const double ns = perSampleNs[name];
            std::printf ("%-44s %12.3f %10.1f %12.2f\n", name.c_str(), ns, ns / floor, plain / ns);
        }
    }

private:
    double lookUp (const std::string& name) const
    {
        const auto it = perSampleNs.find (name);
        return it != perSampleNs.end() ? it->second : 0.0;
    }

    std::vector<std::string> names;
    std::map<std::string, double> perSampleNs;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RegisterBenchmark ("Baseline/memcpy", baselineMemcpy);
    benchmark::RegisterBenchmark ("Baseline/plainDetectorLoop", baselinePlainDetectorLoop);

    for (const auto& route : routes())
        for (const int block : { blockSize, 32, 1 })
            benchmark::RegisterBenchmark (("TruePeakDetector/" + route.name + "/" + std::to_string (block)).c_str(),
                                          detectorMeasure,
                                          route,
                                          block);

    const std::pair<const char*, GainCase> gainCases[] { { "neutral", GainCase::neutral },
                                                         { "trim", GainCase::trim },
                                                         { "fullMatrix", GainCase::fullMatrix },
                                                         { "oneChannel", GainCase::oneChannel },
                                                         { "ramping", GainCase::ramping } };

    for (const auto& route : routes())
        for (const auto& [name, which] : gainCases)
            benchmark::RegisterBenchmark (("GainStage/" + route.name + "/" + name).c_str(), gainProcess, route, which);

    for (const int block : { blockSize, 32, 1 })
        benchmark::RegisterBenchmark (("Processor/processBlock/" + std::to_string (block)).c_str(), processorProcessBlock, block);

    benchmark::RegisterBenchmark ("PerBlock/parameterSync", perBlockParameterSync);
    benchmark::RegisterBenchmark ("PerBlock/raisePeaksNoRise", perBlockRaisePeaks);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
