// SPDX-License-Identifier: AGPL-3.0-or-later
// kavro-render as a user runs it: the built program, its exit codes, its files and its report.
#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct Result
{
    int exitCode;
    juce::String output;
};

/** A scratch folder with helpers to make audio files and run the tool in it. */
class KavroRender : public ::testing::Test
{
protected:
    void SetUp() override { dir.createDirectory(); }
    void TearDown() override { dir.deleteRecursively(); }

    Result run (const juce::StringArray& args)
    {
        juce::StringArray command { KAVRO_RENDER_PATH };
        command.addArray (args);
        juce::ChildProcess process;

        if (! process.start (command))
            return { -1, "could not start" };

        auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (30000);
        return { (int) process.getExitCode(), output };
    }

    juce::String path (const char* name) const { return dir.getChildFile (name).getFullPathName(); }

    /** Writes channels of samples with the given format ("wav", "flac", "aiff") and depth. */
    void writeAudio (const char* name, const std::vector<std::vector<float>>& channels, int bits = 32,
                     const char* extension = "wav", double rate = 48000.0)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        auto* format = formats.findFormatForFileExtension (extension);
        ASSERT_NE (format, nullptr);

        dir.getChildFile (name).deleteFile(); // an output stream would append to an old file
        auto stream = dir.getChildFile (name).createOutputStream();
        ASSERT_NE (stream, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (stream.get(), rate, (unsigned) channels.size(), bits, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();

        std::vector<const float*> pointers;

        for (auto& c : channels)
            pointers.push_back (c.data());

        writer->writeFromFloatArrays (pointers.data(), (int) channels.size(), (int) channels[0].size());
    }

    std::unique_ptr<juce::AudioFormatReader> readAudio (const char* name)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (dir.getChildFile (name)));
    }

    static std::vector<float> ramp (size_t n, float scale)
    {
        std::vector<float> v (n);

        for (size_t i = 0; i < n; ++i)
            v[i] = scale * std::sin (0.05f * (float) i);

        return v;
    }

    juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("kavro-render-test", "", false);
};
} // namespace

TEST_F (KavroRender, HelpPrintsUsage)
{
    const auto r = run ({ "--help" });
    EXPECT_EQ (r.exitCode, 0);
    EXPECT_TRUE (r.output.startsWith ("Usage: kavro-render"));
}

TEST_F (KavroRender, BadCommandLinesGetOneLineAndExitTwo)
{
    writeAudio ("in.wav", { ramp (100, 0.5f) });

    const std::vector<juce::StringArray> cases = {
        {},
        { path ("in.wav") },
        { "--trim", "30", path ("in.wav"), path ("out.wav") },
        { "--trim", "-24.5", path ("in.wav"), path ("out.wav") },
        { "--trim", "abc", path ("in.wav"), path ("out.wav") },
        { "--trim", "nan", path ("in.wav"), path ("out.wav") },
        { "--trim" },
        { "--balance", "101", path ("in.wav"), path ("out.wav") },
        { "--block", "0", path ("in.wav"), path ("out.wav") },
        { "--block", "2.5", path ("in.wav"), path ("out.wav") },
        { "--block", "70000", path ("in.wav"), path ("out.wav") },
        { "--frobnicate", path ("in.wav"), path ("out.wav") },
        { path ("in.wav"), path ("out.wav"), path ("extra.wav") },
    };

    for (const auto& args : cases)
    {
        const auto r = run (args);
        EXPECT_EQ (r.exitCode, 2) << args.joinIntoString (" ");
        EXPECT_TRUE (r.output.startsWith ("kavro-render: ")) << r.output;
        EXPECT_EQ (r.output.trim().indexOfChar ('\n'), -1) << r.output;
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists());
    }
}

TEST_F (KavroRender, BadInputFailsAndLeavesNoFileBehind)
{
    dir.getChildFile ("text.wav").replaceWithText ("not audio at all");
    writeAudio ("three.wav", { ramp (64, 0.1f), ramp (64, 0.1f), ramp (64, 0.1f) });
    writeAudio ("in.wav", { ramp (64, 0.1f) });
    dir.getChildFile ("bad.state").replaceWithText ("VC2!garbage");
    dir.getChildFile ("out.wav").replaceWithText ("an earlier result");

    struct Case
    {
        juce::StringArray args;
        const char* message;
    };

    for (const auto& c : { Case { { path ("missing.wav"), path ("out.wav") }, "no such file" },
                           Case { { path ("text.wav"), path ("out.wav") }, "not an audio file" },
                           Case { { path ("three.wav"), path ("out.wav") }, "mono or stereo" },
                           Case { { "--load-state", path ("bad.state"), path ("in.wav"), path ("out.wav") }, "not a saved KAVRO state" },
                           Case { { "--load-state", path ("none.state"), path ("in.wav"), path ("out.wav") }, "cannot read state file" },
                           Case { { path ("in.wav"), path ("no/such/folder/out.wav") }, "cannot write" } })
    {
        const auto r = run (c.args);
        EXPECT_EQ (r.exitCode, 1) << c.args.joinIntoString (" ");
        EXPECT_TRUE (r.output.contains (c.message)) << r.output;
        EXPECT_EQ (dir.getChildFile ("out.wav").loadFileAsString(), "an earlier result") << "a failed run keeps the old file";
    }

    juce::Array<juce::File> left;
    dir.findChildFiles (left, juce::File::findFiles, false);
    EXPECT_EQ (left.size(), 5) << "no temporary files are left behind";
}

TEST_F (KavroRender, FloatRenderIsSampleExactAndReportsTruePeaks)
{
    const auto left = ramp (5000, 0.9f), right = ramp (5000, -0.45f);
    writeAudio ("in.wav", { left, right });

    const auto r = run ({ "--trim", "-6", "--block", "77", path ("in.wav"), path ("out.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    auto reader = readAudio ("out.wav");
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->lengthInSamples, 5000);

    juce::AudioBuffer<float> out (2, 5000);
    reader->read (&out, 0, 5000, 0, true, true);
    const double gain = std::pow (10.0, -6.0 / 20.0);

    for (int i = 0; i < 5000; ++i)
    {
        ASSERT_EQ (out.getSample (0, i), (float) ((double) left[(size_t) i] * gain)) << i;
        ASSERT_EQ (out.getSample (1, i), (float) ((double) right[(size_t) i] * gain)) << i;
    }

    const juce::String minus { juce::CharPointer_UTF8 ("\xe2\x88\x92") };
    EXPECT_TRUE (r.output.contains ("settings: trim " + minus + "6,0 dB")) << r.output;
    EXPECT_TRUE (r.output.contains ("true peak L:   " + minus + "6,9 dBTP")) << r.output;
    EXPECT_TRUE (r.output.contains ("true peak R:   " + minus + "12,9 dBTP")) << r.output;
    EXPECT_TRUE (r.output.contains ("true peak max: " + minus + "6,9 dBTP")) << r.output;
}

TEST_F (KavroRender, KeepsFormatAndDepthUnlessAskedForFloat)
{
    struct Case
    {
        const char* extension;
        int bits;
        bool toFloat;
        int expectBits;
    };

    for (const auto& c : { Case { "wav", 16, false, 16 }, Case { "wav", 24, false, 24 }, Case { "flac", 24, false, 24 },
                           Case { "aiff", 16, false, 16 }, Case { "flac", 16, true, 32 } })
    {
        SCOPED_TRACE (juce::String (c.extension) + " " + juce::String (c.bits));
        const juce::String in = juce::String ("in.") + c.extension;
        writeAudio (in.toRawUTF8(), { ramp (2000, 0.5f) }, c.bits, c.extension);
        const juce::String out = juce::String ("out.") + (c.toFloat ? "wav" : c.extension);
        juce::StringArray args { path (in.toRawUTF8()), path (out.toRawUTF8()) };

        if (c.toFloat)
            args.insert (0, "--float");

        const auto r = run (args);
        ASSERT_EQ (r.exitCode, 0) << r.output;
        EXPECT_TRUE (r.output.contains ("true peak:     ")) << "a mono file has one channel line";

        auto reader = readAudio (out.toRawUTF8());
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ ((int) reader->bitsPerSample, c.expectBits);
        EXPECT_EQ (reader->numChannels, 1u);
        EXPECT_EQ (reader->getFormatName(), c.toFloat ? juce::String ("WAV file") : std::unique_ptr<juce::AudioFormatReader> (readAudio (in.toRawUTF8()))->getFormatName());
    }
}

TEST_F (KavroRender, StateSavedByOneRunRestoresInTheNext)
{
    writeAudio ("in.wav", { ramp (3000, 0.5f), ramp (3000, 0.25f) });
    auto first = run ({ "--trim", "-3.5", "--balance", "50", "--invR", "--save-state", path ("s.kavro"), path ("in.wav"), path ("a.wav") });
    ASSERT_EQ (first.exitCode, 0) << first.output;

    auto second = run ({ "--load-state", path ("s.kavro"), path ("in.wav"), path ("b.wav") });
    ASSERT_EQ (second.exitCode, 0) << second.output;

    const auto settingsLine = [] (const juce::String& report)
    { return report.fromFirstOccurrenceOf ("settings:", false, false).upToFirstOccurrenceOf ("block", false, false); };
    EXPECT_EQ (settingsLine (first.output), settingsLine (second.output));
    EXPECT_TRUE (settingsLine (second.output).contains ("polarity R inverted"));
    EXPECT_EQ (dir.getChildFile ("a.wav").loadFileAsString(), dir.getChildFile ("b.wav").loadFileAsString());

    // Options given with a loaded state win over it.
    auto third = run ({ "--load-state", path ("s.kavro"), "--trim", "2", path ("in.wav"), path ("c.wav") });
    ASSERT_EQ (third.exitCode, 0);
    EXPECT_TRUE (third.output.contains ("trim +2,0 dB"));
}
