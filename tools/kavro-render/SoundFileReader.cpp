// SPDX-License-Identifier: AGPL-3.0-or-later
#include "SoundFileReader.h"

#include "Interleaving.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<SoundFileReader> SoundFileReader::open (const BytePath& path, juce::String& why)
{
    // Not blocking: a pipe or a device would hold the open until someone writes to it.
    const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
    {
        why = errno == ENOENT ? "no such file" : juce::String (std::strerror (errno));
        return {};
    }

    return open (fd, why);
}

std::unique_ptr<SoundFileReader> SoundFileReader::open (int fd, juce::String& why)
{
    std::unique_ptr<SoundFileReader> reader (new SoundFileReader (fd));
    struct stat s
    {
    };

    if (fstat (fd, &s) != 0 || ! S_ISREG (s.st_mode))
    {
        why = "not a regular file";
        return {};
    }

    reader->file = sf_open_virtual (DescriptorIo::callbacks(), SFM_READ, &reader->info, &reader->io);

    if (reader->file == nullptr)
    {
        why = juce::String ("not an audio file in a known format (") + sf_strerror (nullptr) + ")";
        return {};
    }

    if (reader->info.frames < 0 || reader->info.samplerate <= 0 || reader->info.channels <= 0)
    {
        why = "no valid sample rate or length";
        return {};
    }

    reader->bits = bitsOf (reader->info.format, reader->floatingPoint);

    reader->packedBytes = packedBytesOf (reader->file, reader->info.format);
    reader->findPromisedFrames();
    return reader;
}

SoundFileReader::~SoundFileReader()
{
    if (file != nullptr)
        sf_close (file);

    ::close (fd);
}

int SoundFileReader::bitsOf (int format, bool& isFloat)
{
    isFloat = false;

    switch (format & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return 8;
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_ALAC_16:
            return 16;
        case SF_FORMAT_ALAC_20:
            return 20;
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_ALAC_24:
            return 24;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_ALAC_32:
            return 32;
        case SF_FORMAT_FLOAT:
            isFloat = true;
            return 32;
        case SF_FORMAT_DOUBLE:
            isFloat = true;
            return 64;
        default:
            return 0;
    }
}

int SoundFileReader::packedBytesOf (SNDFILE* file, int format)
{
    // 16- and 24-bit samples kept in the machine's own byte order, one after another, are
    // unpacked (and packed) here from the data's bytes: libsndfile's own packing, a byte at a
    // time, cost more than all the rest of a render's encoding and decoding.
    const auto container = format & SF_FORMAT_TYPEMASK;
    const auto subtype = format & SF_FORMAT_SUBMASK;
    const bool plainSamples = container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX || container == SF_FORMAT_W64
                              || container == SF_FORMAT_RF64; // not FLAC, whose encodings share the names

    if (! plainSamples || juce::ByteOrder::isBigEndian() || sf_command (file, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) != SF_FALSE)
        return 0;

    return subtype == SF_FORMAT_PCM_16 ? 2 : (subtype == SF_FORMAT_PCM_24 ? 3 : 0);
}

juce::String SoundFileReader::formatName (int format)
{
    switch (format & SF_FORMAT_TYPEMASK)
    {
        case SF_FORMAT_WAV:
            return "WAV file";
        case SF_FORMAT_WAVEX:
            return "WAV file";
        case SF_FORMAT_RF64:
            return "RF64 file";
        case SF_FORMAT_W64:
            return "W64 file";
        case SF_FORMAT_AIFF:
            return "AIFF file";
        case SF_FORMAT_FLAC:
            return "FLAC file";
        case SF_FORMAT_CAF:
            return "CAF file";
        case SF_FORMAT_MPEG:
            return "MP3 file";
        case SF_FORMAT_OGG:
            return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS ? "Ogg Opus file" : "Ogg Vorbis file";
        default:
            break;
    }

    SF_FORMAT_INFO about {};
    about.format = format & SF_FORMAT_TYPEMASK;

    if (sf_command (nullptr, SFC_GET_FORMAT_INFO, &about, sizeof (about)) == 0 && about.name != nullptr)
        return juce::String (about.name) + " file";

    return "audio file";
}

juce::String SoundFileReader::whyStopped() const
{
    return sf_error (file) != SF_ERR_NO_ERROR ? juce::String (sf_strerror (file)) : juce::String();
}

juce::String SoundFileReader::getFormatName() const
{
    return formatName (info.format);
}

void SoundFileReader::findPromisedFrames()
{
    // libsndfile shortens a data chunk that runs past the end of the file to what is there
    // and notes the length the header gave in its log; that is the only place it says so.
    char log[8192] {};
    sf_command (file, SFC_GET_LOG_INFO, log, sizeof (log));

    const int frameBytes = (bits / 8) * info.channels; // 0 for coded encodings

    for (const auto& line : juce::StringArray::fromLines (juce::String (juce::CharPointer_UTF8 (log))))
    {
        const auto t = line.trim();

        if ((t.startsWith ("data :") || t.startsWith ("SSND :")) && t.contains ("(should be"))
        {
            // The chunk's length in bytes; the sound data chunk of AIFF starts with 8 more.
            auto bytes = t.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

            if (t.startsWith ("SSND"))
                bytes -= 8;

            promised = frameBytes > 0 && bytes > 0 ? bytes / frameBytes : 0;
        }
        else if (t.startsWith ("Frames") && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF)
        {
            // AIFF also states its frames in the header, apart from the data's length.
            const auto frames = t.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

            if (frames > (juce::int64) info.frames)
                promised = juce::jmax (promised.value_or (0), frames);
        }
    }
}

int SoundFileReader::read (float* const* channels, int numFrames)
{
    // Integer samples come as libsndfile scales them, v / 2^(bits − 1) in float arithmetic:
    // the one rounding is the integer's to float, so up to 24 bits every sample is exact.
    const auto count = (size_t) numFrames * (size_t) info.channels;
    floats.resize (count);
    int frames = 0;

    if (packedBytes > 0)
    {
        // The data's own bytes, unpacked here the same way: each sample read as a whole
        // 4-byte little-endian word, whose top bytes belong to the next sample (the buffer
        // has room beyond the last), shifted up to 32 bits, which drops them.
        const auto frameBytes = (sf_count_t) (packedBytes * info.channels);
        packed.resize (count * (size_t) packedBytes + sizeof (juce::uint32));
        const auto got = sf_read_raw (file, packed.data(), (sf_count_t) numFrames * frameBytes);
        frames = (int) juce::jlimit ((sf_count_t) 0, (sf_count_t) numFrames, got / frameBytes);
        const auto shift = (unsigned) (32 - 8 * packedBytes);

        for (size_t i = 0; i < (size_t) frames * (size_t) info.channels; ++i)
        {
            juce::uint32 word = 0;
            std::memcpy (&word, packed.data() + i * (size_t) packedBytes, sizeof (word));
            floats[i] = (float) (juce::int32) (word << shift) * (1.0f / 2147483648.0f);
        }
    }
    else
    {
        frames = (int) juce::jlimit ((sf_count_t) 0, (sf_count_t) numFrames, sf_readf_float (file, floats.data(), numFrames));
    }

    Interleaving::deinterleave (floats.data(), info.channels, (size_t) frames, channels);
    return frames;
}
