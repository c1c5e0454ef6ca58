// SPDX-License-Identifier: AGPL-3.0-or-later
// kavro-render as a user runs it: the built program, its exit codes, its files and its report.
#include "KavroRenderFixture.h"
#include "support/GainLaw.h"

#include <random>

#include <sys/stat.h>
#include <unistd.h>

using rendertest::KavroRender;
using rendertest::Result;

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
        { "-j", "0", path ("in.wav"), path ("out.wav") },
        { "--jobs", "1.5", path ("in.wav"), path ("out.wav") },
        { "--target-lufs", "-80", path ("in.wav"), path ("out.wav") },
        { "--max-tp", "-1", path ("in.wav"), path ("out.wav") },
        { "--target-lufs", "-16", "--target-tp", "-1", path ("in.wav"), path ("out.wav") },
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
    const double gain = testsupport::decibelsToGain (-6.0);

    for (int i = 0; i < 5000; ++i)
    {
        ASSERT_EQ (out.getSample (0, i), (float) ((double) left[(size_t) i] * gain)) << i;
        ASSERT_EQ (out.getSample (1, i), (float) ((double) right[(size_t) i] * gain)) << i;
    }

    const juce::String minus { juce::CharPointer_UTF8 ("\xe2\x88\x92") };
    EXPECT_TRUE (r.output.contains ("settings: trim " + minus + "6,0 dB")) << r.output;
    // The signal stops near a crest (sample peak −6,9 dBFS); the step into the silence after
    // the file rings 0,8 dB above it.
    EXPECT_TRUE (r.output.contains ("true peak L:   " + minus + "6,1 dBTP")) << r.output;
    EXPECT_TRUE (r.output.contains ("true peak R:   " + minus + "12,1 dBTP")) << r.output;
    EXPECT_TRUE (r.output.contains ("true peak max: " + minus + "6,1 dBTP")) << r.output;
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

    for (const auto& c : { Case { "wav", 16, false, 16 }, Case { "wav", 24, false, 24 }, Case { "flac", 24, false, 24 }, Case { "aiff", 16, false, 16 }, Case { "flac", 16, true, 32 } })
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

// An output that named the input replaced the user's audio with the processed file.
TEST_F (KavroRender, NeverWritesOverItsInput)
{
    writeAudio ("in.wav", { ramp (1000, 0.5f) });
    ASSERT_TRUE (dir.getChildFile ("sub").createDirectory());
    ASSERT_EQ (symlink (path ("in.wav").toRawUTF8(), path ("link.wav").toRawUTF8()), 0);
    ASSERT_EQ (link (path ("in.wav").toRawUTF8(), path ("hard.wav").toRawUTF8()), 0);
    writeAudio ("other.wav", { ramp (1000, 0.5f) });
    ASSERT_EQ (run ({ "--save-state", path ("s.kavro"), path ("other.wav"), path ("o.wav") }).exitCode, 0);
    dir.getChildFile ("o.wav").deleteFile();
    const auto before = snapshot();
    const juce::StringArray inFolder { "env", "-C", dir.getFullPathName() };

    struct Case
    {
        juce::StringArray prefix, args;
    };

    for (const auto& c : { Case { {}, { path ("in.wav"), path ("in.wav") } },
                           Case { inFolder, { "in.wav", "./in.wav" } },
                           Case { inFolder, { "./in.wav", "sub/../in.wav" } },
                           Case { {}, { path ("in.wav"), path ("link.wav") } },
                           Case { {}, { path ("link.wav"), path ("in.wav") } },
                           Case { {}, { path ("in.wav"), path ("hard.wav") } },
                           Case { {}, { "--save-state", path ("hard.wav"), path ("in.wav"), path ("new.wav") } },
                           Case { {}, { "--load-state", path ("s.kavro"), path ("in.wav"), path ("s.kavro") } },
                           Case { {}, { "--save-state", path ("new.wav"), path ("in.wav"), path ("new.wav") } } })
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto r = runWith (c.prefix, c.args);
        expectOneLineFailure (r, "");
        EXPECT_TRUE (snapshot() == before) << "every file is as it was, and nothing was added";
    }

    // The state may be read from and saved to the same file.
    EXPECT_EQ (run ({ "--load-state", path ("s.kavro"), "--save-state", path ("s.kavro"), path ("in.wav"), path ("o.wav") }).exitCode, 0);
}

// The framework resolved ".." as text, the system does not: through a link, a run replaced a
// file the user never named, or overwrote its own input; and two names of one file that did
// not exist yet passed as different files.
TEST_F (KavroRender, NamesThroughLinksMeanWhatTheSystemSays)
{
    const auto work = dir.getChildFile ("work");
    ASSERT_TRUE (dir.getChildFile ("real/sub").createDirectory());
    ASSERT_TRUE (work.getChildFile ("sub").createDirectory());
    ASSERT_EQ (symlink ("../real/sub", work.getChildFile ("link").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("sub", work.getChildFile ("tosub").getFullPathName().toRawUTF8()), 0);
    writeAudio ("work/in.wav", { ramp (1000, 0.5f) });
    writeAudio ("work/a.wav", { ramp (1000, 0.25f) });
    writeAudio ("real/a.wav", { ramp (1000, 0.125f) });
    work.getChildFile ("victim.wav").replaceWithText ("the user's own file");
    const juce::StringArray inWork { "env", "-C", work.getFullPathName() };

    // link/.. is real/, where the system puts the file.
    auto before = snapshot();
    ASSERT_EQ (runWith (inWork, { "in.wav", "--trim", "-1", "link/../victim.wav" }).exitCode, 0);
    auto after = snapshot();
    const auto written = dir.getChildFile ("real/victim.wav").getFullPathName().toStdString();
    EXPECT_EQ (after.erase (written), 1u) << "the output lands in real/";
    EXPECT_TRUE (after == before) << "nothing else changed";

    // link/../a.wav is real/a.wav: the input itself.
    before = snapshot();
    expectOneLineFailure (runWith (inWork, { "link/../a.wav", "--trim", "-1", "../real/a.wav" }), "never writes over its input");
    EXPECT_TRUE (snapshot() == before);

    // Two names of one file that does not exist yet.
    expectOneLineFailure (runWith (inWork, { "in.wav", "-o", "sub/out.wav", "--save-state", "tosub/out.wav" }), "the same file");
    EXPECT_TRUE (snapshot() == before);

    // A name of 250 bytes or more is a name the system takes; the temporary file beside it
    // had to be 13 bytes longer.
    const std::string longName (251, 'n');
    ASSERT_EQ (runWith (inWork, { "in.wav", "--trim", "-1", juce::String (longName) + ".wav" }).exitCode, 0);
    EXPECT_TRUE (work.getChildFile (juce::String (longName) + ".wav").existsAsFile());
}

// A folder at the output path was replaced by the file.
TEST_F (KavroRender, FolderOrDeviceAtAnOutputPathIsRefused)
{
    writeAudio ("in.wav", { ramp (1000, 0.5f) });
    ASSERT_TRUE (dir.getChildFile ("out.wav").createDirectory());
    ASSERT_TRUE (dir.getChildFile ("state").createDirectory());
    ASSERT_EQ (mkfifo (path ("pipe.wav").toRawUTF8(), 0600), 0);
    const auto before = snapshot();

    for (const auto& args : { juce::StringArray { path ("in.wav"), path ("out.wav") },
                              juce::StringArray { path ("in.wav"), path ("pipe.wav") },
                              juce::StringArray { path ("in.wav"), "/dev/null" },
                              juce::StringArray { "--save-state", path ("state"), path ("in.wav"), path ("new.wav") } })
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        expectOneLineFailure (run (args), "cannot write");
        EXPECT_TRUE (snapshot() == before);
        EXPECT_TRUE (dir.getChildFile ("out.wav").isDirectory());
    }
}

// Devices and pipes as inputs: /dev/zero as a state grew the process until it aborted, and a
// pipe would block the run for ever.
TEST_F (KavroRender, InputsThatAreNoRegularFilesAreRefused)
{
    writeAudio ("in.wav", { ramp (1000, 0.5f) });
    ASSERT_EQ (mkfifo (path ("pipe.wav").toRawUTF8(), 0600), 0);
    ASSERT_EQ (symlink ("/dev/zero", path ("zero.kavro").toRawUTF8()), 0);
    const juce::String big (juce::String::repeatedString ("x", 2 << 20));
    dir.getChildFile ("big.kavro").replaceWithText (big);

    for (const auto& args : { juce::StringArray { "--load-state", "/dev/zero", path ("in.wav"), path ("out.wav") },
                              juce::StringArray { "--load-state", path ("zero.kavro"), path ("in.wav"), path ("out.wav") },
                              juce::StringArray { "--load-state", path ("pipe.wav"), path ("in.wav"), path ("out.wav") },
                              juce::StringArray { "--load-state", path ("big.kavro"), path ("in.wav"), path ("out.wav") },
                              juce::StringArray { path ("pipe.wav"), path ("out.wav") },
                              juce::StringArray { "/dev/zero", path ("out.wav") } })
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        expectOneLineFailure (run (args), "cannot read");
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists());
    }
}

// A write that failed while the file was being finished left the previous output replaced
// by a truncated file, and the run said it was done; a failed state file came after the
// audio had already been replaced.
TEST_F (KavroRender, FailedWriteChangesNoFile)
{
    writeAudio ("in.wav", { ramp (48000, 0.5f), ramp (48000, 0.5f) });
    dir.getChildFile ("out.wav").replaceWithText ("an earlier result");
    dir.getChildFile ("s.kavro").replaceWithText ("an earlier state");
    const auto before = snapshot();

    // A file size limit of 64 KiB: the output needs 384 KB.
    const juce::StringArray limited { "prlimit", "--fsize=65536" };
    auto r = runWith (limited, { "--save-state", path ("s.kavro"), path ("in.wav"), path ("out.wav") });
    expectOneLineFailure (r, "write error");
    EXPECT_TRUE (snapshot() == before) << "no file replaced, no temporary file left";

    // Just below the whole file: the last bytes, flushed when the file is finished, do not fit.
    writeAudio ("small.wav", { ramp (7000, 0.5f) }, 16);
    ASSERT_EQ (run ({ "--trim", "-1", path ("small.wav"), path ("probe.wav") }).exitCode, 0);
    const auto whole = dir.getChildFile ("probe.wav").getSize();
    dir.getChildFile ("probe.wav").deleteFile();
    const auto smallBefore = snapshot();

    for (const auto& trim : { "-1", "0" }) // written by the audio writer, and copied
    {
        SCOPED_TRACE (trim);
        const juce::StringArray justBelow { "prlimit", "--fsize=" + juce::String (whole - 1) };
        r = runWith (justBelow, { "--trim", trim, path ("small.wav"), path ("out.wav") });
        expectOneLineFailure (r, "write error");
        EXPECT_TRUE (snapshot() == smallBefore);
    }

    // The state file cannot be written: the audio is not replaced either.
    r = run ({ "--save-state", path ("no/such/folder/s.kavro"), path ("in.wav"), path ("out.wav") });
    expectOneLineFailure (r, "cannot write state file");
    EXPECT_TRUE (snapshot() == smallBefore);
}

// A file cut short went unnoticed: cut inside its chunk headers it rendered as no samples,
// cut inside its audio it was padded with silence, and both runs said they were done. Now
// the first is no audio file at all and the others say what the header promised.
TEST_F (KavroRender, TruncatedInputIsAnError)
{
    for (const auto* extension : { "wav", "aiff" })
    {
        SCOPED_TRACE (extension);
        const juce::String name = juce::String ("whole.") + extension;
        writeAudio (name.toRawUTF8(), { ramp (4000, 0.5f), ramp (4000, 0.5f) }, 16, extension);
        juce::MemoryBlock whole;
        ASSERT_TRUE (dir.getChildFile (name).loadFileAsData (whole));

        auto reader = readAudio (name.toRawUTF8());
        ASSERT_NE (reader, nullptr);
        const auto dataStart = (size_t) whole.getSize() - 4000 * 2 * 2;
        reader.reset();

        struct Cut
        {
            size_t bytes;
            const char* message;
        };

        // Cut inside the sound data's own header: no WAV data chunk at all, or an AIFF one
        // that holds nothing of what COMM promised.
        const auto* inHeader = juce::String (extension) == "wav" ? "cannot read" : "cut short";

        for (const auto& cut : { Cut { dataStart - 4, inHeader },
                                 Cut { dataStart + 1000, "cut short: its header promises 4000 samples" },
                                 Cut { whole.getSize() - 1, "cut short" } })
        {
            SCOPED_TRACE ((int) cut.bytes);
            const auto cutFile = dir.getChildFile (juce::String ("cut.") + extension);
            ASSERT_TRUE (cutFile.replaceWithData (whole.getData(), cut.bytes));
            dir.getChildFile ("out.wav").replaceWithText ("an earlier result");
            const auto before = snapshot();

            expectOneLineFailure (run ({ cutFile.getFullPathName(), path ("out.wav") }), cut.message);
            EXPECT_TRUE (snapshot() == before);
        }

        // The whole file still renders.
        EXPECT_EQ (run ({ path (name.toRawUTF8()), path ((juce::String ("done.") + extension).toRawUTF8()) }).exitCode, 0);
    }
}

// At unity the framework's own integer conversion changed about one sample in five by one
// step. The default settings give back every sample bit for bit, and so does a mono sum of
// two equal channels, which goes through the float path.
TEST_F (KavroRender, UnityIsBitTransparent)
{
    struct Case
    {
        const char* extension;
        int bits;
        bool floatData;
    };

    std::mt19937 random (7);

    for (const auto& c : { Case { "wav", 16, false }, Case { "wav", 24, false }, Case { "wav", 32, false }, Case { "aiff", 16, false }, Case { "aiff", 24, false }, Case { "flac", 16, false }, Case { "flac", 24, false }, Case { "wav", 32, true } })
    {
        SCOPED_TRACE (juce::String (c.extension) + " " + juce::String (c.bits) + (c.floatData ? " float" : ""));

        // Every step of the depth's range at its ends, and random values between.
        constexpr int length = 20000;
        std::vector<std::vector<int>> channels (2, std::vector<int> (length));
        const juce::int64 top = (juce::int64 { 1 } << (c.bits - 1)) - 1;
        const int shift = 32 - c.bits;

        for (auto& channel : channels)
        {
            for (int i = 0; i < length; ++i)
            {
                const juce::int64 v = i < 200 ? top - i : i < 400 ? -top - 1 + (i - 200)
                                                                  : (juce::int64) (random() % (2 * (juce::uint64) top + 1)) - top;
                channel[(size_t) i] = c.floatData ? 0 : (int) (v * (juce::int64 { 1 } << shift));
            }
        }

        if (c.floatData)
            for (auto& channel : channels)
                for (auto& v : channel)
                {
                    const float f = std::uniform_real_distribution<float> (-1.5f, 1.5f) (random);
                    std::memcpy (&v, &f, sizeof f);
                }

        const juce::String in = juce::String ("in.") + c.extension, out = juce::String ("out.") + c.extension;
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            auto* format = formats.findFormatForFileExtension (c.extension);
            dir.getChildFile (in).deleteFile();
            auto stream = dir.getChildFile (in).createOutputStream();
            std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), 48000.0, 2, c.bits, {}, 0));
            ASSERT_NE (writer, nullptr);
            stream.release();
            const int* pointers[] = { channels[0].data(), channels[1].data(), nullptr };
            ASSERT_TRUE (writer->write (pointers, length));
        }

        const auto readBack = [this] (const juce::String& name)
        {
            auto reader = readAudio (name.toRawUTF8());
            std::vector<std::vector<int>> samples (2, std::vector<int> ((size_t) reader->lengthInSamples));
            int* pointers[] = { samples[0].data(), samples[1].data() };
            reader->read (pointers, 2, 0, (int) reader->lengthInSamples, false);
            return samples;
        };

        const auto original = readBack (in);
        ASSERT_EQ (original[0].size(), (size_t) length);

        auto r = run ({ "--block", "333", path (in.toRawUTF8()), path (out.toRawUTF8()) });
        ASSERT_EQ (r.exitCode, 0) << r.output;
        EXPECT_TRUE (readBack (out) == original) << "defaults";

        // Two equal channels summed give the same channel back: exact through float for up to 24 bits.
        if (! c.floatData && c.bits <= 24)
        {
            const auto same = dir.getChildFile ("same." + juce::String (c.extension));
            writeAudio (same.getFileName().toRawUTF8(), { ramp (5000, 0.9f), ramp (5000, 0.9f) }, c.bits, c.extension);
            const auto sameIn = readBack (same.getFileName());
            r = run ({ "--mono", same.getFullPathName(), path (out.toRawUTF8()) });
            ASSERT_EQ (r.exitCode, 0) << r.output;
            EXPECT_TRUE (readBack (out) == sameIn) << "mono of equal channels";
        }
    }
}

// Dither where it helps and nowhere else: a change of gain rounded to 16 bits or fewer.
TEST_F (KavroRender, DitherOnlyWhereItHelps)
{
    writeAudio ("in16.wav", { ramp (48000, 0.5f) }, 16);
    writeAudio ("in24.wav", { ramp (48000, 0.5f) }, 24);

    const auto bytes = [this] (const char* name)
    {
        juce::MemoryBlock m;
        dir.getChildFile (name).loadFileAsData (m);
        return m;
    };

    // Never at unity, nor where only the polarity changes, nor at 24 bits.
    struct Same
    {
        juce::StringArray options;
        const char* input;
    };

    for (const auto& c : { Same { {}, "in16.wav" }, Same { { "--invL" }, "in16.wav" }, Same { { "--trim", "-6" }, "in24.wav" } })
    {
        SCOPED_TRACE (c.options.joinIntoString (" ") + " " + c.input);
        auto plain = c.options, dithered = c.options;
        plain.addArray ({ path (c.input), path ("plain.wav") });
        dithered.addArray ({ "--dither", path (c.input), path ("dithered.wav") });
        ASSERT_EQ (run (plain).exitCode, 0);
        const auto r = run (dithered);
        ASSERT_EQ (r.exitCode, 0);
        EXPECT_FALSE (r.output.contains (", dithered)")) << r.output;
        EXPECT_TRUE (bytes ("plain.wav") == bytes ("dithered.wav"));
    }

    // A trim at 16 bits: every sample within a step and a half of the exact value, the error
    // centred on zero with the variance of triangular dither plus rounding (1/6 + 1/12 step²),
    // and the same file from a second run.
    const auto r = run ({ "--dither", "--trim", "-6", path ("in16.wav"), path ("dithered.wav") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (r.output.contains ("16-bit, dithered")) << r.output;
    ASSERT_EQ (run ({ "--dither", "--trim", "-6", path ("in16.wav"), path ("again.wav") }).exitCode, 0);
    EXPECT_TRUE (bytes ("dithered.wav") == bytes ("again.wav"));

    auto in = readAudio ("in16.wav"), out = readAudio ("dithered.wav");
    ASSERT_TRUE (in != nullptr && out != nullptr);
    std::vector<int> x (48000), y (48000);
    int* xs[] = { x.data() };
    int* ys[] = { y.data() };
    ASSERT_TRUE (in->read (xs, 1, 0, 48000, false));
    ASSERT_TRUE (out->read (ys, 1, 0, 48000, false));

    const double gain = testsupport::decibelsToGain (-6.0);
    double sum = 0, squares = 0;

    for (size_t i = 0; i < x.size(); ++i)
    {
        const double error = (y[i] >> 16) - (x[i] >> 16) * gain; // in steps
        ASSERT_LT (std::abs (error), 1.5) << i;
        sum += error;
        squares += error * error;
    }

    const double mean = sum / (double) x.size();
    EXPECT_LT (std::abs (mean), 0.02);
    EXPECT_NEAR (squares / (double) x.size() - mean * mean, 0.25, 0.03);
}

// 16- and 24-bit WAV samples are packed and unpacked by the renderer itself; AIFF's go
// through libsndfile. The same audio comes out the same, sample for sample.
TEST_F (KavroRender, WavAndAiffSamplesComeOutAlike)
{
    for (const int bits : { 16, 24 })
    {
        SCOPED_TRACE (bits);
        writeAudio ("in.wav", { ramp (5000, 0.7f), ramp (5000, -0.3f) }, bits, "wav");
        writeAudio ("in.aiff", { ramp (5000, 0.7f), ramp (5000, -0.3f) }, bits, "aiff");
        ASSERT_EQ (run ({ "--trim", "-6.5", "--balance", "20", path ("in.wav"), path ("out.wav") }).exitCode, 0);
        ASSERT_EQ (run ({ "--trim", "-6.5", "--balance", "20", path ("in.aiff"), path ("out.aiff") }).exitCode, 0);

        auto wav = readAudio ("out.wav"), aiff = readAudio ("out.aiff");
        ASSERT_TRUE (wav != nullptr && aiff != nullptr);
        ASSERT_EQ (wav->lengthInSamples, 5000);
        ASSERT_EQ (aiff->lengthInSamples, 5000);
        std::vector<int> a (10000), b (10000);
        int* as[] = { a.data(), a.data() + 5000 };
        int* bs[] = { b.data(), b.data() + 5000 };
        ASSERT_TRUE (wav->read (as, 2, 0, 5000, false));
        ASSERT_TRUE (aiff->read (bs, 2, 0, 5000, false));
        EXPECT_TRUE (a == b);
    }
}
