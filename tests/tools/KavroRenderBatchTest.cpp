// SPDX-License-Identifier: AGPL-3.0-or-later
// kavro-render over many files: output naming, analysis, the true-peak target, the JSON
// report and what a batch does when one file fails.
#include "KavroRenderFixture.h"

#include "dsp/TruePeakDetector.h"
#include "support/TruePeakOracle.h"

#include <ebur128.h>

#include <array>
#include <limits>
#include <memory>

using rendertest::KavroRender;
using rendertest::Result;

namespace
{
/** A tone at a quarter of the sample rate, 45 degrees off its crest (its true peak lies
    between the samples), over a 997 Hz one. */
std::vector<float> interSamplePeaks (double rate, double seconds, float scale)
{
    std::vector<float> v ((size_t) (rate * seconds));

    for (size_t i = 0; i < v.size(); ++i)
        v[i] = scale * (float) (0.6 * std::sin (juce::MathConstants<double>::halfPi * (double) i + 0.25 * juce::MathConstants<double>::pi) + 0.4 * std::sin (juce::MathConstants<double>::twoPi * 997.0 * (double) i / rate));

    return v;
}

double toDb (float linear)
{
    return linear > 0.0f ? 20.0 * std::log10 ((double) linear) : -std::numeric_limits<double>::infinity();
}
} // namespace

class KavroRenderBatch : public KavroRender
{
protected:
    /** The true peak of a written file in dBTP, read through the framework's own file reader
        and measured by the plain form of the filter over every sample's neighbourhood, the
        silence after the last sample included, and never below the sample peak. */
    double truePeakOf (const juce::String& name)
    {
        auto reader = readAudio (name.toRawUTF8());
        EXPECT_NE (reader, nullptr) << name;

        if (reader == nullptr)
            return std::numeric_limits<double>::quiet_NaN();

        const int channels = (int) reader->numChannels;
        juce::AudioBuffer<float> buffer (channels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        double peak = 0.0;

        for (int c = 0; c < channels; ++c)
        {
            std::vector<float> signal (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
            signal.resize (signal.size() + TruePeakDetector::numTaps - 1, 0.0f);
            peak = std::max ({ peak, oracleMaxAbs (interpolatedValues (signal), 0, signal.size()), (double) buffer.getMagnitude (c, 0, buffer.getNumSamples()) });
        }

        return toDb ((float) peak);
    }

    /** The integrated loudness (LUFS) of a written file by libebur128, an implementation of
        its own, read through the framework's file reader. */
    double loudnessOf (const juce::String& name)
    {
        auto reader = readAudio (name.toRawUTF8());
        EXPECT_NE (reader, nullptr) << name;

        if (reader == nullptr)
            return std::nan ("");

        const auto channels = (unsigned) reader->numChannels;
        std::unique_ptr<ebur128_state, void (*) (ebur128_state*)> state (
            ebur128_init (channels, (unsigned long) reader->sampleRate, EBUR128_MODE_I),
            [] (ebur128_state* st)
            { ebur128_destroy (&st); });
        juce::AudioBuffer<float> buffer ((int) channels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        std::vector<float> frames (channels * (size_t) buffer.getNumSamples());

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (unsigned c = 0; c < channels; ++c)
                frames[(size_t) i * channels + c] = buffer.getSample ((int) c, i);

        ebur128_add_frames_float (state.get(), frames.data(), (size_t) buffer.getNumSamples());
        double integrated = 0;
        ebur128_loudness_global (state.get(), &integrated);
        return integrated;
    }

    /** The --analyze --json record of one file. */
    juce::var analysis (const char* name)
    {
        const auto r = runForReport ({ "--analyze", "--json", path (name) });
        const auto json = juce::JSON::parse (r.output);
        EXPECT_TRUE (json.isObject()) << r.output;
        return json["files"][0];
    }
};

// The interpolation around the last samples needs the silence after them. Unmeasured, a click
// in the last three samples of a quiet sine was reported 19 dB too low: --target-tp -1 chose a
// trim of +18,98 dB and the written file clipped.
TEST_F (KavroRenderBatch, TruePeakCountsTheLastSamplesAndNeverFallsBelowTheSamplePeak)
{
    std::vector<float> click (48000);

    for (size_t i = 0; i < click.size(); ++i)
        click[i] = 0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * 997.0 * (double) i / 48000.0);

    for (size_t i = click.size() - 3; i < click.size(); ++i)
        click[i] = (i % 2 == 0 ? 1.0f : -1.0f) * 0.708f;

    writeAudio ("click.wav", { click, click }, 16);
    writeAudio ("one-frame.wav", { { 0.5f } }, 24);
    writeAudio ("impulse.wav", { { 0.0f, 0.9f, 0.0f, 0.0f } }, 32);

    const auto r = run ({ "--target-tp", "-1", path ("click.wav"), path ("out.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_LE (truePeakOf ("out.wav"), -1.0) << r.output;

    for (const auto* name : { "click.wav", "one-frame.wav", "impulse.wav", "out.wav" })
    {
        SCOPED_TRACE (name);
        const auto record = analysis (name);
        EXPECT_GE ((double) record["true_peak_dbtp"]["max"], (double) record["sample_peak_dbfs"]["max"]);
        EXPECT_NEAR ((double) record["true_peak_dbtp"]["max"], truePeakOf (name), 1.0e-4);
    }
}

// JSON has no infinity: a float file holding one gave "inf", and the report did not parse.
TEST_F (KavroRenderBatch, LevelsThatAreNoNumberAreNullWithTheReason)
{
    const auto inf = std::numeric_limits<float>::infinity();
    writeAudio ("inf.wav", { { 0.25f, inf, 0.25f }, { 0.0f, 0.0f, 0.0f } }, 32);

    const auto record = analysis ("inf.wav");
    const auto& samplePeaks = record["sample_peak_dbfs"];
    EXPECT_TRUE (samplePeaks["channels"][0].isVoid());
    EXPECT_TRUE (samplePeaks["max"].isVoid());
    EXPECT_TRUE (samplePeaks["why_null"].toString().contains ("not a number")) << samplePeaks["why_null"].toString();
    EXPECT_TRUE (samplePeaks["why_null"].toString().contains ("minus infinity")) << "the silent channel";
}

// The output's true peak, measured on the written file, lies at or below the target and
// within 0.05 dB of it, at every rate and depth.
TEST_F (KavroRenderBatch, TargetTruePeakLandsOnTheTargetWithoutPassingIt)
{
    struct Depth
    {
        int bits;
        const char* what;
    };

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& depth : { Depth { 16, "16-bit" }, Depth { 24, "24-bit" }, Depth { 32, "float" } })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz " + depth.what);
            writeAudio ("in.wav", { interSamplePeaks (rate, 0.5, 0.3f), interSamplePeaks (rate, 0.5, 0.2f) }, depth.bits, "wav", rate);

            for (const double target : { -1.0, -0.1, -14.3 })
            {
                SCOPED_TRACE (target);
                const auto r = run ({ "--target-tp", juce::String (target), path ("in.wav"), "-o", path ("out.wav") });
                ASSERT_EQ (r.exitCode, 0) << r.output;

                const double reached = truePeakOf ("out.wav");
                EXPECT_LE (reached, target);
                EXPECT_GE (reached, target - 0.05);
                EXPECT_TRUE (r.output.contains ("target:   ")) << r.output;
                EXPECT_TRUE (r.output.contains ("trim applied ")) << r.output;
            }
        }
    }
}

TEST_F (KavroRenderBatch, TargetBeyondTheTrimRange)
{
    // 66 dB below the target: the trim stops at +24 dB and the output stays below.
    writeAudio ("quiet.wav", { interSamplePeaks (48000.0, 0.2, 0.0005f) }, 24);
    auto r = run ({ "--target-tp", "-1", path ("quiet.wav"), "-o", path ("quiet-out.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (r.output.contains ("trim applied +24,0 dB")) << r.output;
    EXPECT_LT (truePeakOf ("quiet-out.wav"), -1.0);

    // Far above full scale in a float file: even -24 dB leaves it above, and nothing is written.
    writeAudio ("loud.wav", { interSamplePeaks (48000.0, 0.2, 100.0f) }, 32);
    r = run ({ "--target-tp", "-1", path ("loud.wav"), "-o", path ("loud-out.wav") });
    expectOneLineFailure (r, "stays above");
    EXPECT_FALSE (dir.getChildFile ("loud-out.wav").exists());
}

// One trim for the whole set: the loudest file meets the target and the others keep their
// distance from it.
TEST_F (KavroRenderBatch, SameGainKeepsTheBalanceBetweenFiles)
{
    writeAudio ("loud.wav", { interSamplePeaks (48000.0, 0.3, 0.5f) }, 24);
    writeAudio ("soft.wav", { interSamplePeaks (48000.0, 0.3, 0.05f) }, 24);
    const double before = truePeakOf ("loud.wav") - truePeakOf ("soft.wav");
    ASSERT_TRUE (dir.getChildFile ("out").createDirectory());

    const auto r = run ({ "--target-tp", "-2", "--same-gain", path ("loud.wav"), path ("soft.wav"), "--out-dir", path ("out") });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const double loud = truePeakOf ("out/loud.wav"), soft = truePeakOf ("out/soft.wav");
    EXPECT_LE (loud, -2.0);
    EXPECT_GE (loud, -2.05);
    EXPECT_NEAR (loud - soft, before, 0.001);

    // The report shows the one trim for both.
    EXPECT_EQ (r.output.fromFirstOccurrenceOf ("trim applied", false, false).upToFirstOccurrenceOf ("\n", false, false),
               r.output.fromLastOccurrenceOf ("trim applied", false, false).upToFirstOccurrenceOf ("\n", false, false));
}

TEST_F (KavroRenderBatch, JsonReportReadsBack)
{
    writeAudio ("tone.wav", { interSamplePeaks (48000.0, 0.2, 0.5f), interSamplePeaks (48000.0, 0.2, 0.25f) }, 24);
    writeAudio ("silent.wav", { std::vector<float> (4800, 0.0f) }, 16);

    const auto r = runForReport ({ "--analyze", "--json", path ("tone.wav"), path ("silent.wav"), path ("missing.wav") });
    EXPECT_EQ (r.exitCode, 1);

    const auto report = juce::JSON::parse (r.output);
    ASSERT_TRUE (report.isObject()) << r.output;
    EXPECT_EQ (report["tool"].toString(), "kavro-render");
    EXPECT_EQ ((int) report["done"], 2);
    EXPECT_EQ ((int) report["failed"], 1);

    const auto* files = report["files"].getArray();
    ASSERT_NE (files, nullptr);
    ASSERT_EQ (files->size(), 3);

    const auto& tone = (*files)[0];
    EXPECT_EQ (tone["input"].toString(), path ("tone.wav"));
    EXPECT_TRUE (tone["output"].isVoid());
    EXPECT_EQ (tone["result"].toString(), "done");
    EXPECT_EQ ((int) tone["channels"], 2);
    EXPECT_EQ ((double) tone["sample_rate"], 48000.0);
    EXPECT_EQ ((int) tone["bits"], 24);
    EXPECT_EQ ((int) tone["frames"], 9600);
    EXPECT_EQ ((double) tone["settings"]["trim_db"], 0.0);
    const auto& peaks = tone["true_peak_dbtp"];
    ASSERT_EQ (peaks["channels"].size(), 2);
    EXPECT_NEAR ((double) peaks["max"], truePeakOf ("tone.wav"), 1.0e-4);
    EXPECT_GT ((double) peaks["channels"][0], (double) peaks["channels"][1]);
    EXPECT_FALSE (peaks.hasProperty ("why_null"));
    EXPECT_LE ((double) tone["sample_peak_dbfs"]["max"], (double) peaks["max"]);

    // Minus infinity is null, and the record says why.
    const auto& silent = (*files)[1];
    EXPECT_TRUE (silent["true_peak_dbtp"]["max"].isVoid());
    EXPECT_TRUE (silent["true_peak_dbtp"]["channels"][0].isVoid());
    EXPECT_TRUE (silent["true_peak_dbtp"]["why_null"].toString().contains ("minus infinity"));
    EXPECT_TRUE (silent["sample_peak_dbfs"]["max"].isVoid());

    const auto& missing = (*files)[2];
    EXPECT_EQ (missing["result"].toString(), "failed");
    EXPECT_TRUE (missing["error"].toString().contains ("no such file"));
}

// A bad file among good ones: the good ones are written, the bad one is reported, and the
// exit says so.
TEST_F (KavroRenderBatch, OneBadFileDoesNotStopTheOthers)
{
    writeAudio ("a.wav", { ramp (3000, 0.5f) }, 16);
    dir.getChildFile ("b.wav").replaceWithText ("not audio");
    writeAudio ("c.wav", { ramp (3000, 0.25f) }, 24);
    ASSERT_TRUE (dir.getChildFile ("out").createDirectory());

    const auto r = run ({ "--trim", "-3", path ("a.wav"), path ("b.wav"), path ("c.wav"), "--out-dir", path ("out"), "--suffix", "-3dB" });
    EXPECT_EQ (r.exitCode, 1);
    EXPECT_TRUE (r.output.contains ("kavro-render: cannot read '" + path ("b.wav") + "'")) << r.output;
    EXPECT_TRUE (r.output.contains ("3 files: 2 done, 1 failed")) << r.output;

    EXPECT_TRUE (dir.getChildFile ("out/a-3dB.wav").existsAsFile());
    EXPECT_TRUE (dir.getChildFile ("out/c-3dB.wav").existsAsFile());
    EXPECT_FALSE (dir.getChildFile ("out/b-3dB.wav").exists());
    EXPECT_EQ (dir.getChildFile ("out").getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (KavroRenderBatch, AnalysisWritesNothing)
{
    writeAudio ("a.wav", { ramp (3000, 0.5f) }, 16);
    writeAudio ("b.wav", { ramp (3000, 0.5f), ramp (3000, 0.1f) }, 24);
    const auto before = snapshot();

    const auto r = run ({ "--analyze", "--trim", "-6", path ("a.wav"), path ("b.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (snapshot() == before);
    EXPECT_EQ (r.output.indexOf ("output:   none (analysis only)"), r.output.indexOf ("output:"));
    EXPECT_TRUE (r.output.contains ("sample peak:   ")) << r.output;
    EXPECT_TRUE (r.output.contains ("a.wav (WAV file, mono, 48000 Hz, 16-bit, 3000 samples)")) << r.output;
}

// Outputs never land on an input of the batch, and two inputs never share an output.
TEST_F (KavroRenderBatch, OutputNamesAreCheckedAcrossTheBatch)
{
    ASSERT_TRUE (dir.getChildFile ("one").createDirectory() && dir.getChildFile ("two").createDirectory());
    writeAudio ("one/x.wav", { ramp (1000, 0.5f) });
    writeAudio ("two/x.wav", { ramp (1000, 0.5f) });
    writeAudio ("x-k.wav", { ramp (1000, 0.5f) });
    writeAudio ("x.wav", { ramp (1000, 0.5f) });

    auto r = run ({ path ("one/x.wav"), path ("two/x.wav"), "--out-dir", path (".") });
    EXPECT_EQ (r.exitCode, 2) << r.output;
    EXPECT_TRUE (r.output.contains ("would both write")) << r.output;

    // x.wav would become x-k.wav, which is the next input: refused; x-k.wav itself goes on.
    const auto before = dir.getChildFile ("x-k.wav").loadFileAsString();
    r = run ({ "--trim", "-1", path ("x.wav"), path ("x-k.wav"), "--out-dir", path ("."), "--suffix", "-k" });
    EXPECT_EQ (r.exitCode, 1) << r.output;
    EXPECT_TRUE (r.output.contains ("is an input of this run")) << r.output;
    EXPECT_EQ (dir.getChildFile ("x-k.wav").loadFileAsString(), before);
    EXPECT_TRUE (dir.getChildFile ("x-k-k.wav").existsAsFile());

    // With no suffix in the input's own folder, every output would be its input.
    r = run ({ "--trim", "-1", path ("x.wav"), "--out-dir", path (".") });
    EXPECT_EQ (r.exitCode, 1) << r.output;
}

TEST_F (KavroRenderBatch, BadBatchCommandLinesExitTwo)
{
    writeAudio ("a.wav", { ramp (100, 0.5f) });
    writeAudio ("b.wav", { ramp (100, 0.5f) });

    for (const auto& args : { juce::StringArray { path ("a.wav"), path ("b.wav"), "-o", path ("o.wav") },
                              juce::StringArray { "--same-gain", path ("a.wav"), "-o", path ("o.wav") },
                              juce::StringArray { "--analyze", path ("a.wav"), "-o", path ("o.wav") },
                              juce::StringArray { "--analyze", "--save-state", path ("s"), path ("a.wav") },
                              juce::StringArray { "--suffix", "-x", path ("a.wav"), "-o", path ("o.wav") },
                              juce::StringArray { "--suffix", "a/b", path ("a.wav"), "--out-dir", path (".") },
                              juce::StringArray { "--save-state", path ("s"), path ("a.wav"), path ("b.wav"), "--out-dir", path (".") },
                              juce::StringArray { path ("a.wav"), "--out-dir", path ("a.wav") },
                              juce::StringArray { "--target-tp", "3", path ("a.wav"), "-o", path ("o.wav") },
                              juce::StringArray { "--target-tp", "x", path ("a.wav"), "-o", path ("o.wav") },
                              juce::StringArray { "--analyze" },
                              juce::StringArray { "-o", path ("o.wav"), "--out-dir", path ("."), path ("a.wav") } })
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        const auto r = run (args);
        EXPECT_EQ (r.exitCode, 2) << r.output;
        EXPECT_TRUE (r.output.startsWith ("kavro-render: ")) << r.output;
    }
}

// The progress bar is for a person at a terminal; a pipe gets nothing on standard error.
TEST_F (KavroRenderBatch, ProgressOnlyOnATerminal)
{
    writeAudio ("a.wav", { ramp (48000, 0.5f) }, 24);
    const auto quiet = runWith ({}, { "--trim", "-1", path ("a.wav"), "-o", path ("o.wav") }, juce::ChildProcess::wantStdErr);
    EXPECT_EQ (quiet.exitCode, 0);
    EXPECT_EQ (quiet.output, "");

    if (! juce::File ("/usr/bin/script").existsAsFile())
        GTEST_SKIP() << "no script(1) to give the tool a terminal";

    const auto command = juce::String (KAVRO_RENDER_PATH).quoted() + " --trim -1 " + path ("a.wav").quoted() + " -o " + path ("t.wav").quoted()
                         + " >/dev/null";
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray { "/usr/bin/script", "-qefc", command, "/dev/null" }));
    const auto onTerminal = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    EXPECT_EQ (process.getExitCode(), 0u);
    EXPECT_TRUE (onTerminal.contains ("100% a.wav")) << onTerminal;
}

//==============================================================================
namespace
{
/** Ten seconds of a programme with some movement: two tones whose level swells and falls. */
std::vector<float> programme (float scale, float click = 0.0f)
{
    std::vector<float> v (480000);

    for (size_t i = 0; i < v.size(); ++i)
    {
        const double t = (double) i / 48000.0;
        v[i] = scale * (float) ((0.6 + 0.4 * std::sin (0.7 * t)) * (0.7 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t) + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 3100.0 * t)));
    }

    if (click != 0.0f)
        v[240000] = click;

    return v;
}
} // namespace

// The integrated loudness of the report against libebur128 on the same file. (Its loudness
// range takes one short-term value a second where Tech 3342 asks for ten, so on a short file
// it differs by design; the range is held to the EBU's own cases instead.)
TEST_F (KavroRenderBatch, LoudnessAgreesWithAnIndependentMeter)
{
    writeAudio ("stereo.wav", { programme (0.3f), programme (0.1f) }, 24, "wav", 48000.0);
    writeAudio ("mono.wav", { programme (0.2f) }, 24, "wav", 44100.0);

    for (const char* name : { "stereo.wav", "mono.wav" })
    {
        SCOPED_TRACE (name);
        const auto loudness = analysis (name)["loudness"];
        const auto integrated = loudnessOf (name);
        EXPECT_NEAR ((double) loudness["integrated_lufs"], integrated, 0.02);
        EXPECT_GT ((double) loudness["loudness_range_lu"], 0.0);
        EXPECT_GE ((double) loudness["max_momentary_lufs"], (double) loudness["max_short_term_lufs"]);
        EXPECT_FALSE (loudness.hasProperty ("why_null"));
    }

    // Too short for a short-term block, and silence: null, with the reason.
    const auto tone = programme (0.3f);
    writeAudio ("short.wav", { std::vector<float> (tone.begin(), tone.begin() + 48000) }, 24);
    writeAudio ("silent.wav", { std::vector<float> (48000, 0.0f) }, 16);
    const auto shortLoudness = analysis ("short.wav")["loudness"];
    EXPECT_NEAR ((double) shortLoudness["integrated_lufs"], loudnessOf ("short.wav"), 0.02);
    EXPECT_TRUE (shortLoudness["loudness_range_lu"].isVoid());
    EXPECT_TRUE (shortLoudness["why_null"].toString().contains ("too short")) << shortLoudness["why_null"].toString();
    const auto silentLoudness = analysis ("silent.wav")["loudness"];
    EXPECT_TRUE (silentLoudness["integrated_lufs"].isVoid());
    EXPECT_TRUE (silentLoudness["why_null"].toString().contains ("silence")) << silentLoudness["why_null"].toString();
}

// A quiet file reaches the target within a tenth of a LU with its peaks under the ceiling;
// a file with a sharp peak is held by the ceiling and stays below the target.
TEST_F (KavroRenderBatch, LoudnessTargetUnderATruePeakCeiling)
{
    writeAudio ("quiet.wav", { programme (0.02f), programme (0.02f) }, 24);
    writeAudio ("sharp.wav", { programme (0.02f, 0.9f), programme (0.02f) }, 24);
    ASSERT_TRUE (dir.getChildFile ("out").createDirectory());

    const auto r = run ({ "--target-lufs", "-16", "--max-tp", "-1", path ("quiet.wav"), path ("sharp.wav"), "--out-dir", path ("out") });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    EXPECT_NEAR (loudnessOf ("out/quiet.wav"), -16.0, 0.1);
    EXPECT_LE (truePeakOf ("out/quiet.wav"), -1.0);
    EXPECT_TRUE (r.output.contains ("set by the loudness target")) << r.output;
    EXPECT_FALSE (r.output.contains ("warning")) << r.output;

    EXPECT_LT (loudnessOf ("out/sharp.wav"), -16.5);
    EXPECT_LE (truePeakOf ("out/sharp.wav"), -1.0);
    EXPECT_GE (truePeakOf ("out/sharp.wav"), -1.05);
    EXPECT_TRUE (r.output.contains ("set by the true-peak ceiling")) << r.output;
}

TEST_F (KavroRenderBatch, LoudnessTargetOutOfReach)
{
    // About 40 dB too quiet: +24 dB and a warning, and the file is written.
    writeAudio ("faint.wav", { programme (0.002f) }, 24);
    auto r = run ({ "--target-lufs", "-14", path ("faint.wav"), "-o", path ("faint-out.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (r.output.contains ("kavro-render: warning: ")) << r.output;
    EXPECT_TRUE (r.output.contains ("trim applied +24,0 dB")) << r.output;
    EXPECT_TRUE (dir.getChildFile ("faint-out.wav").existsAsFile());

    // Silence has no loudness to move.
    writeAudio ("silent.wav", { std::vector<float> (48000, 0.0f) }, 16);
    r = run ({ "--target-lufs", "-14", path ("silent.wav"), "-o", path ("silent-out.wav") });
    expectOneLineFailure (r, "no integrated loudness");
    EXPECT_FALSE (dir.getChildFile ("silent-out.wav").exists());
}

// One trim for the set: the loudest file meets the target, every file the ceiling, and the
// distance between them is kept.
TEST_F (KavroRenderBatch, SameGainToALoudnessTarget)
{
    writeAudio ("loud.wav", { programme (0.1f) }, 24);
    writeAudio ("soft.wav", { programme (0.03f) }, 24);
    ASSERT_TRUE (dir.getChildFile ("out").createDirectory());
    const double before = loudnessOf ("loud.wav") - loudnessOf ("soft.wav");

    const auto r = run ({ "--target-lufs", "-20", "--max-tp", "-1", "--same-gain", path ("loud.wav"), path ("soft.wav"), "--out-dir", path ("out") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_NEAR (loudnessOf ("out/loud.wav"), -20.0, 0.1);
    EXPECT_NEAR (loudnessOf ("out/loud.wav") - loudnessOf ("out/soft.wav"), before, 0.01);
}

// Files at once give the same files as one at a time, byte for byte, and the same report in
// the order of the inputs; a failing file fails alone.
TEST_F (KavroRenderBatch, FilesAtOnceAsOneAtATime)
{
    juce::StringArray inputs;

    for (int i = 0; i < 16; ++i)
    {
        const auto name = "in" + juce::String (i).paddedLeft ('0', 2) + ".wav";
        writeAudio (name.toRawUTF8(), { programme (0.02f * (float) (i + 1)) }, i % 2 == 0 ? 16 : 24);
        inputs.add (path (name.toRawUTF8()));
    }

    dir.getChildFile ("in07.wav").replaceWithText ("not audio");

    for (const auto* jobs : { "1", "2" })
    {
        ASSERT_TRUE (dir.getChildFile (juce::String ("out") + jobs).createDirectory());
        auto args = inputs;
        args.addArray ({ "-j", jobs, "--dither", "--target-lufs", "-20", "--max-tp", "-1", "--json", "--out-dir", path ((juce::String ("out") + jobs).toRawUTF8()) });
        const auto r = runForReport (args);
        EXPECT_EQ (r.exitCode, 1);
        const auto report = juce::JSON::parse (r.output);
        ASSERT_EQ (report["files"].size(), 16);
        EXPECT_EQ ((int) report["failed"], 1);

        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (report["files"][i]["input"].toString(), inputs[i]);
    }

    for (int i = 0; i < 16; ++i)
    {
        if (i == 7)
            continue;

        const auto name = "in" + juce::String (i).paddedLeft ('0', 2) + ".wav";
        juce::MemoryBlock one, two;
        ASSERT_TRUE (dir.getChildFile ("out1/" + name).loadFileAsData (one)) << name;
        ASSERT_TRUE (dir.getChildFile ("out2/" + name).loadFileAsData (two)) << name;
        EXPECT_TRUE (one == two) << name;
    }
}

// A lossy output is encoded again: the loudness in the report is that of the file as written,
// the same figure an analysis of that file gives.
TEST_F (KavroRenderBatch, LoudnessTargetReportsTheFileAsWritten)
{
    writeAudio ("in.ogg", { programme (0.05f), programme (0.05f) }, 16, "ogg");
    const auto rendered = runForReport ({ "--json", "--target-lufs", "-18", path ("in.ogg"), "-o", path ("out.ogg") });
    ASSERT_EQ (rendered.exitCode, 0) << rendered.output;

    const auto reported = juce::JSON::parse (rendered.output)["files"][0]["loudness"]["integrated_lufs"];
    const auto analysed = analysis ("out.ogg")["loudness"]["integrated_lufs"];
    EXPECT_DOUBLE_EQ ((double) reported, (double) analysed);
    EXPECT_NEAR ((double) analysed, -18.0, 0.1);
}
