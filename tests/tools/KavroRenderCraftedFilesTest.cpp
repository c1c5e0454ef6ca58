// SPDX-License-Identifier: AGPL-3.0-or-later
// kavro-render over small files made to break a reader: chunks that run past the end,
// impossible headers, missing sound data, odd depths, streams cut short, and names that are
// not UTF-8. Every one must end quickly with a clear outcome, and a failed one must leave no
// file behind.
#include "KavroRenderFixture.h"

#include <fcntl.h>
#include <unistd.h>

using rendertest::KavroRender;
using rendertest::Result;

namespace
{
std::string le (juce::uint32 v, int bytes)
{
    std::string s;

    for (int i = 0; i < bytes; ++i)
        s += (char) ((v >> (8 * i)) & 0xff);

    return s;
}

std::string be (juce::uint32 v, int bytes)
{
    std::string s;

    for (int i = bytes - 1; i >= 0; --i)
        s += (char) ((v >> (8 * i)) & 0xff);

    return s;
}

/** A RIFF chunk: its size as given (which a crafted file may get wrong), the body, a pad byte. */
std::string riffChunk (const char* id, const std::string& body, std::optional<juce::uint32> size = {})
{
    return std::string (id, 4) + le (size.value_or ((juce::uint32) body.size()), 4) + body + (body.size() % 2 ? std::string (1, '\0') : "");
}

std::string aiffChunk (const char* id, const std::string& body, std::optional<juce::uint32> size = {})
{
    return std::string (id, 4) + be (size.value_or ((juce::uint32) body.size()), 4) + body + (body.size() % 2 ? std::string (1, '\0') : "");
}

/** A PCM format chunk: bits per sample in containers of whole bytes. */
std::string pcmFormat (int channels, int bits)
{
    const int container = (bits + 7) / 8;
    return le (1, 2) + le ((juce::uint32) channels, 2) + le (48000, 4) + le ((juce::uint32) (48000 * container * channels), 4)
           + le ((juce::uint32) (container * channels), 2) + le ((juce::uint32) bits, 2);
}

std::string wave (const std::string& chunks)
{
    return "RIFF" + le ((juce::uint32) chunks.size() + 4, 4) + "WAVE" + chunks;
}

/** Samples of a depth in its container, little-endian, left-justified as WAV keeps them. */
std::string wavSamples (const std::vector<int>& values, int bits)
{
    const int container = (bits + 7) / 8;
    std::string s;

    for (auto v : values)
        s += le ((juce::uint32) (v << (container * 8 - bits)), container);

    return s;
}

/** An AIFF COMM chunk: channels, frames, bits, 48 kHz as an 80-bit extended number. */
std::string aiffCommon (int channels, juce::uint32 frames, int bits)
{
    return aiffChunk ("COMM", be ((juce::uint32) channels, 2) + be (frames, 4) + be ((juce::uint32) bits, 2) + be (0x400E, 2) + be (0xBB800000, 4) + be (0, 4));
}

std::string aiff (const std::string& chunks)
{
    return "FORM" + be ((juce::uint32) chunks.size() + 4, 4) + "AIFF" + chunks;
}

std::vector<int> steps (int count, int peak)
{
    std::vector<int> v;

    for (int i = 0; i < count; ++i)
        v.push_back ((int) std::lround (peak * std::sin (0.01 * i)));

    return v;
}
} // namespace

class KavroRenderCrafted : public KavroRender
{
protected:
    void save (const char* name, const std::string& bytes)
    {
        ASSERT_TRUE (dir.getChildFile (name).replaceWithData (bytes.data(), bytes.size()));
    }

    juce::MemoryBlock bytesOf (const char* name)
    {
        juce::MemoryBlock m;
        dir.getChildFile (name).loadFileAsData (m);
        return m;
    }

    /** A FLAC file of one second, 16-bit stereo, made by the framework's writer. */
    juce::MemoryBlock flac()
    {
        writeAudio ("made.flac", { ramp (48000, 0.5f), ramp (48000, 0.4f) }, 16, "flac");
        auto m = bytesOf ("made.flac");
        dir.getChildFile ("made.flac").deleteFile();
        return m;
    }
};

// Each file must end in a clear outcome within the harness's time limit: no hang, no signal,
// no temporary file, nothing written when it fails.
TEST_F (KavroRenderCrafted, EveryCraftedFileEndsWithAClearOutcome)
{
    const auto sound = wavSamples (steps (1000, 20000), 16);

    // A cue-label list whose length runs past the end of the file, after the sound data and
    // before it.
    const auto labels = riffChunk ("LIST", "adtl" + riffChunk ("labl", le (1, 4) + "cue", 0x7fffff00), 0x7fffff00);
    save ("labels-after.wav", wave (riffChunk ("fmt ", pcmFormat (1, 16)) + riffChunk ("data", sound) + labels));
    save ("labels-before.wav", wave (riffChunk ("fmt ", pcmFormat (1, 16)) + labels + riffChunk ("data", sound)));

    // 38 bytes: a COMM chunk of 4 bits and 100 frames, no sound data.
    save ("tiny.aiff", aiff (aiffCommon (1, 100, 4)));
    save ("wide.aiff", aiff (aiffCommon (1, 100, 30000) + aiffChunk ("SSND", be (0, 4) + be (0, 4) + std::string (200, '\1'))));

    // No sound data chunk, but 4,000 bytes of something else that a reader could take for it.
    save ("nosound.aiff", aiff (aiffCommon (1, 2000, 16) + aiffChunk ("APPL", std::string (4000, '\x7f'))));

    // The header promises 3,000 frames, the sound data holds 1,000.
    save ("short.aiff", aiff (aiffCommon (1, 3000, 16) + aiffChunk ("SSND", be (0, 4) + be (0, 4) + std::string (2000, '\1'))));

    // A FLAC stream cut to a third, and one whose header claims 2^32 − 1 frames.
    auto whole = flac();
    save ("third.flac", std::string (static_cast<const char*> (whole.getData()), whole.getSize() / 3));
    std::string huge (static_cast<const char*> (whole.getData()), juce::jmin ((size_t) 4096, whole.getSize()));
    huge[21] = (char) (huge[21] & 0xf0); // the stream info's frame count: 36 bits from byte 21
    huge.replace (22, 4, "\xff\xff\xff\xff");
    save ("huge.flac", huge);

    struct Case
    {
        const char* file;
        std::vector<const char*> options;
        int exitCode;
        const char* message; // in the error line, or in the report when done
    };

    for (const auto& c : { Case { "labels-after.wav", { "--trim", "-1" }, 0, "1000 samples" },
                           Case { "labels-before.wav", { "--trim", "-1" }, 1, "cannot read" },
                           Case { "tiny.aiff", { "--trim", "-1" }, 1, "cannot read" },
                           Case { "tiny.aiff", { "--float" }, 1, "cannot read" },
                           Case { "wide.aiff", { "--trim", "-1" }, 1, "cannot read" },
                           Case { "nosound.aiff", { "--trim", "-1" }, 1, "cannot read" },
                           Case { "short.aiff", { "--trim", "-1" }, 1, "cut short: its header promises 3000 samples" },
                           Case { "third.flac", { "--trim", "-1" }, 1, "cut short" },
                           Case { "huge.flac", { "--float" }, 1, "cut short" },
                           Case { "huge.flac", { "--analyze" }, 1, "cut short" } })
    {
        SCOPED_TRACE (juce::String (c.file) + " " + c.options[0]);
        const auto before = snapshot();
        juce::StringArray args;

        for (const auto* o : c.options)
            args.add (o);

        args.add (path (c.file));

        if (juce::String (c.options[0]) != "--analyze")
            args.add (path ("out.wav"));

        const auto r = run (args);

        if (c.exitCode == 0)
        {
            EXPECT_EQ (r.exitCode, 0) << r.output;
            EXPECT_TRUE (r.output.contains (c.message)) << r.output;
            dir.getChildFile ("out.wav").deleteFile();
        }
        else
        {
            expectOneLineFailure (r, c.message);
            EXPECT_TRUE (r.output.contains (c.file)) << "the error names the file: " << r.output;
        }

        EXPECT_TRUE (snapshot() == before) << "nothing written, no temporary file left";
    }
}

// Depths between the container's: 20 bits in three bytes and 12 in two were read as silence
// or as twice the frames.
TEST_F (KavroRenderCrafted, DepthsBetweenContainersReadWhole)
{
    for (const int bits : { 12, 20 })
    {
        SCOPED_TRACE (bits);
        const int peak = (1 << (bits - 1)) / 2; // −6 dBFS
        save ("odd.wav", wave (riffChunk ("fmt ", pcmFormat (2, bits)) + riffChunk ("data", wavSamples (steps (2 * 3000, peak), bits))));

        const auto r = runForReport ({ "--analyze", "--json", path ("odd.wav") });
        ASSERT_EQ (r.exitCode, 0) << r.output;
        const auto record = juce::JSON::parse (r.output)["files"][0];
        EXPECT_EQ ((int) record["frames"], 3000);
        EXPECT_NEAR ((double) record["sample_peak_dbfs"]["max"], -6.02, 0.01);
    }
}

// 32-bit integers could only be written as float; they keep their encoding now, and a
// setting that changes them changes them by what float arithmetic allows (24 significant bits).
TEST_F (KavroRenderCrafted, ThirtyTwoBitIntegersStayIntegers)
{
    const auto values = steps (4000, 1 << 30);
    save ("i32.wav", wave (riffChunk ("fmt ", pcmFormat (1, 32)) + riffChunk ("data", wavSamples (values, 32))));

    ASSERT_EQ (run ({ "--trim", "-6", path ("i32.wav"), path ("out.wav") }).exitCode, 0);
    auto reader = readAudio ("out.wav");
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_FALSE (reader->usesFloatingPointData);

    std::vector<int> out (values.size());
    int* channels[] = { out.data() };
    ASSERT_TRUE (reader->read (channels, 1, 0, (int) out.size(), false));
    const double gain = std::pow (10.0, -6.0 / 20.0);

    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_NEAR ((double) out[i], values[i] * gain, 512.0) << i;
}

// Lossy input can be written: encoded again in its own format.
TEST_F (KavroRenderCrafted, OggInIsOggOut)
{
    writeAudio ("in.ogg", { ramp (48000, 0.5f), ramp (48000, 0.5f) }, 16, "ogg");
    const auto r = run ({ "--trim", "-6", path ("in.ogg"), path ("out.ogg") });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (r.output.contains ("Ogg Vorbis file, coded")) << r.output;

    auto reader = readAudio ("out.ogg");
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "Ogg-Vorbis file");
    EXPECT_NEAR ((double) reader->lengthInSamples, 48000.0, 1024.0);
}

// Names are bytes: a Latin-1 name corrupted the heap. It opens, renders and writes the very
// bytes it was given, and the reports show it with U+FFFD, as valid JSON.
TEST_F (KavroRenderCrafted, NamesThatAreNotUtf8)
{
    const std::string folder = dir.getFullPathName().toStdString() + "/";
    const std::string in = folder + "voil\xe0 une chanson tr\xe8s longue pour la f\xeate de la musique.wav";
    const std::string out = folder + "sortie \xe9t\xe9.wav";
    writeAudio ("plain.wav", { ramp (4800, 0.5f) });
    ASSERT_EQ (rename (path ("plain.wav").toRawUTF8(), in.c_str()), 0);

    const auto rendered = runBytes ({ "--trim", "-1", in, out });
    ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
    EXPECT_EQ (access (out.c_str(), F_OK), 0) << "written under the name given";

    const auto analysed = runBytes ({ "--analyze", "--json", in, out });
    ASSERT_EQ (analysed.exitCode, 0) << analysed.output;
    const auto json = juce::JSON::parse (analysed.output);
    ASSERT_TRUE (json.isObject()) << analysed.output;
    EXPECT_TRUE (json["files"][0]["input"].toString().endsWith (juce::CharPointer_UTF8 ("voil\xef\xbf\xbd une chanson tr\xef\xbf\xbds longue pour la f\xef\xbf\xbdte de la musique.wav")));
    EXPECT_EQ ((int) json["done"], 2);
}
