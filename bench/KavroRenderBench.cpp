// SPDX-License-Identifier: AGPL-3.0-or-later
// kavro-render as a user runs it, timed from outside (wall clock: the work is in the child).
//
// - batch/8 against singles/8: the same eight files in one run (one at a time) and in eight
//   runs; the gap is what each run pays before the first sample (process start, the
//   framework, the plug-in).
// - long_stereo: one 60-second stereo file; "realtime_x" is seconds of audio per second.
// - jobs_2_over_1: sixteen files rendered one at a time and two at a time, in turns in the
//   same run; "speedup" is the first time over the second.
// - vs_sox: a 10-minute 24-bit stereo file at --trim -6 against sox's plain volume change
//   (vol 0.5) on the same file, run in turns in the same process; "ratio" is kavro-render's
//   time over sox's (below 1: faster), although kavro-render also measures the true peak
//   and the loudness.
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <utility>

namespace
{
constexpr int numFiles = 8;
constexpr double rate = 48000.0;
constexpr double shortSeconds = 2.0, longSeconds = 60.0;

juce::File workFolder()
{
    static const auto folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kavro-render-bench");
        f.deleteRecursively();
        f.getChildFile ("out").createDirectory();
        return f;
    }();
    return folder;
}

juce::File makeFile (const juce::String& name, double seconds)
{
    const auto file = workFolder().getChildFile (name);

    if (file.existsAsFile())
        return file;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        formats.findFormatForFileExtension ("wav")->createWriterFor (stream.get(), rate, 2, 24, {}, 0));
    stream.release();

    juce::AudioBuffer<float> block (2, 4800);

    for (int done = 0; done < (int) (seconds * rate); done += block.getNumSamples())
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (c, i, 0.5f * (float) std::sin (0.031 * (c + 1) * (done + i)));

        writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
    }

    return file;
}

/** Runs a command to its end; false if it could not start or failed. */
bool runCommand (const juce::StringArray& command)
{
    juce::ChildProcess process;
    return process.start (command, juce::ChildProcess::wantStdErr) && process.waitForProcessToFinish (600000)
           && process.getExitCode() == 0;
}

void run (benchmark::State& state, const juce::StringArray& args)
{
    juce::StringArray command { KAVRO_RENDER_PATH };
    command.addArray (args);

    if (! runCommand (command))
        state.SkipWithError ("kavro-render failed");
}

juce::StringArray shortFiles()
{
    juce::StringArray files;

    for (int i = 0; i < numFiles; ++i)
        files.add (makeFile ("stem" + juce::String (i) + ".wav", shortSeconds).getFullPathName());

    return files;
}

void batch (benchmark::State& state)
{
    auto args = shortFiles();
    args.addArray ({ "-j", "1", "--trim", "-3", "--out-dir", workFolder().getChildFile ("out").getFullPathName() });

    for (auto _ : state)
        run (state, args);

    state.counters["realtime_x"] = benchmark::Counter (numFiles * shortSeconds * (double) state.iterations(), benchmark::Counter::kIsRate);
}

void singles (benchmark::State& state)
{
    const auto files = shortFiles();

    for (auto _ : state)
        for (const auto& f : files)
            run (state, { "--trim", "-3", f, "-o", workFolder().getChildFile ("out/single.wav").getFullPathName() });

    state.counters["realtime_x"] = benchmark::Counter (numFiles * shortSeconds * (double) state.iterations(), benchmark::Counter::kIsRate);
}

void longStereo (benchmark::State& state)
{
    const auto file = makeFile ("long.wav", longSeconds).getFullPathName();

    for (auto _ : state)
        run (state, { "--trim", "-3", file, "-o", workFolder().getChildFile ("out/long.wav").getFullPathName() });

    state.counters["realtime_x"] = benchmark::Counter (longSeconds * (double) state.iterations(), benchmark::Counter::kIsRate);
}
void twoAtOnce (benchmark::State& state)
{
    juce::StringArray files;

    for (int i = 0; i < 16; ++i)
        files.add (makeFile ("batch" + juce::String (i) + ".wav", shortSeconds).getFullPathName());

    const auto out = workFolder().getChildFile ("out").getFullPathName();
    double seconds[2] {};

    for (auto _ : state)
    {
        for (int jobs = 1; jobs <= 2; ++jobs)
        {
            juce::StringArray command { KAVRO_RENDER_PATH, "-j", juce::String (jobs), "--trim", "-3", "--out-dir", out };
            command.addArray (files);
            const auto start = std::chrono::steady_clock::now();

            if (! runCommand (command))
            {
                state.SkipWithError ("kavro-render failed");
                return;
            }

            seconds[jobs - 1] += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }
    }

    state.counters["speedup"] = seconds[0] / seconds[1];
}

void versusSox (benchmark::State& state)
{
    const auto file = makeFile ("ten-minutes.wav", 600.0).getFullPathName();
    const auto out = workFolder().getChildFile ("out/ten-minutes.wav").getFullPathName();
    const juce::StringArray kavro { KAVRO_RENDER_PATH, "--trim", "-6", file, "-o", out };
    const juce::StringArray sox { "sox", file, out, "vol", "0.5" };

    if (! juce::File ("/usr/bin/sox").existsAsFile())
    {
        state.SkipWithError ("sox is not installed (scripts/setup.sh installs it)");
        return;
    }

    // In turns, so that a machine that slows down or speeds up weighs on both alike.
    double kavroSeconds = 0.0, soxSeconds = 0.0;

    for (auto _ : state)
    {
        for (const auto& [command, seconds] : { std::pair { &kavro, &kavroSeconds }, std::pair { &sox, &soxSeconds } })
        {
            const auto start = std::chrono::steady_clock::now();

            if (! runCommand (*command))
            {
                state.SkipWithError ((command->joinIntoString (" ") + " failed").toRawUTF8());
                return;
            }

            *seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }
    }

    const auto runs = (double) state.iterations();
    state.counters["kavro_s"] = kavroSeconds / runs;
    state.counters["sox_s"] = soxSeconds / runs;
    state.counters["ratio"] = kavroSeconds / soxSeconds;
}
} // namespace

BENCHMARK (batch)->Name ("render/batch/8")->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK (singles)->Name ("render/singles/8")->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK (longStereo)->Name ("render/long_stereo/60s")->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK (twoAtOnce)->Name ("render/jobs_2_over_1/16")->UseRealTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (versusSox)->Name ("render/vs_sox/600s")->UseRealTime()->Unit (benchmark::kMillisecond)->Iterations (5);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    workFolder().deleteRecursively();
    return 0;
}
