// SPDX-License-Identifier: AGPL-3.0-or-later
#include "SoundFileWriter.h"

#include "Interleaving.h"
#include "SampleConversion.h"
#include "SoundFileReader.h"

#include <cstring>

// Turns blocks of per-channel floats into an encoded file through libsndfile's virtual I/O. The
// format given at creation fixes the path each block takes: integer encodings are dithered if
// asked, rounded channel by channel, interleaved, then written as raw bytes or as 32-bit integers,
// while float and coded encodings are only interleaved. Dither has to be enabled before the first
// block it should affect. A failed write is remembered, so later blocks are no longer handed to
// libsndfile and closing reports the failure too.
std::unique_ptr<SoundFileWriter> SoundFileWriter::create (int descriptor, int format, int numChannels, double sampleRate, juce::String& why)
{
    std::unique_ptr<SoundFileWriter> writer (new SoundFileWriter (descriptor));
    SF_INFO info {};
    info.format = format;
    info.channels = numChannels;
    info.samplerate = (int) sampleRate;

    if (sf_format_check (&info) == SF_FALSE)
    {
        why = "cannot write " + SoundFileReader::formatName (format) + " so";
        return {};
    }

    writer->file = sf_open_virtual (DescriptorIo::callbacks(), SFM_WRITE, &info, &writer->io);

    if (writer->file == nullptr)
    {
        why = "cannot write " + SoundFileReader::formatName (format) + ": " + sf_strerror (nullptr);
        return {};
    }

    writer->channels = numChannels;
    writer->bits = SoundFileReader::bitsOf (format, writer->floatingPoint);

    writer->packedBytes = SoundFileReader::packedBytesOf (writer->file, format);

    if (writer->bits == 0)
    {
        // Encoded again: as little loss as the encoder allows.
        double best = 0.0;
        sf_command (writer->file, SFC_SET_COMPRESSION_LEVEL, &best, sizeof (best));
    }

    return writer;
}

// Closes the file only if close() has not; this body runs before the members are destroyed, so io
// is still there for libsndfile's last callbacks.
SoundFileWriter::~SoundFileWriter()
{
    if (file != nullptr)
        sf_close (file);
}

void SoundFileWriter::enableDither (std::uint64_t seed)
{
    // Above 16 bits the rounding error lies far below any noise floor it could shape.
    if (bits == 0 || bits > 16 || floatingPoint)
        return;

    dither.clear();

    // Neighbouring channels get consecutive seeds: 7 in stereo gives 7 and 8.
    for (int c = 0; c < channels; ++c)
        dither.emplace_back (seed + (std::uint64_t) c);
}

bool SoundFileWriter::write (const float* const* source, int numFrames)
{
    const auto n = (size_t) numFrames;

    if (bits > 0 && ! floatingPoint)
    {
        // Sized before the loop, since converted keeps pointers into integers that a later resize
        // could invalidate.
        integers.resize (n * (size_t) channels);
        interleavedIntegers.resize (n * (size_t) channels);
        std::vector<const juce::int32*> converted;

        for (int c = 0; c < channels; ++c)
        {
            const float* samples = source[c];

            if (dithers())
            {
                // The source is const and dither works in place, hence the copy; one buffer serves
                // all channels because each is converted before the next.
                dithered.assign (samples, samples + n);
                dither[(size_t) c].apply (dithered.data(), numFrames, bits);
                samples = dithered.data();
            }

            SampleConversion::toInteger (samples, integers.data() + (size_t) c * n, numFrames, bits);
            converted.push_back (integers.data() + (size_t) c * n);
        }

        Interleaving::interleave (converted.data(), channels, n, interleavedIntegers.data());

        if (packedBytes > 0)
        {
            // Little-endian: each sample's top bytes, stored as a whole 4-byte word whose spare
            // top bytes the next sample overwrites (the buffer has room beyond the last).
            const auto count = n * (size_t) channels;
            // For 24 bits the shift is 8: 0x12345600 becomes 0x00123456, stored as 56 34 12 00,
            // and the next sample overwrites the 00. This relies on ascending order.
            const auto shift = (unsigned) (32 - 8 * packedBytes);
            packed.resize (count * (size_t) packedBytes + sizeof (juce::uint32));

            for (size_t i = 0; i < count; ++i)
            {
                const auto word = (juce::uint32) interleavedIntegers[i] >> shift;
                std::memcpy (packed.data() + i * (size_t) packedBytes, &word, sizeof (word));
            }

            // Leaves out the spare room, so the last word's extra bytes never reach the file.
            const auto bytes = (sf_count_t) (count * (size_t) packedBytes);
            failed = failed || sf_write_raw (file, packed.data(), bytes) != bytes;
        }
        else
        {
            failed = failed || sf_writef_int (file, interleavedIntegers.data(), numFrames) != numFrames;
        }
    }
    else
    {
        interleavedFloats.resize (n * (size_t) channels);
        Interleaving::interleave (source, channels, n, interleavedFloats.data());
        failed = failed || sf_writef_float (file, interleavedFloats.data(), numFrames) != numFrames;
    }

    return ! failed && ! io.writeFailed();
}

bool SoundFileWriter::close()
{
    const bool closed = sf_close (file) == 0;
    // Keeps the destructor from closing the same handle again.
    file = nullptr;
    return closed && ! failed && ! io.writeFailed();
}
