// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "BytePath.h"
#include "DescriptorIo.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

/** An audio file read through libsndfile, from one descriptor opened on a regular file.

    Integer samples come as floats v / 2^(bits−1) (exact up to 24 bits), float samples as
    they are, and coded ones (lossy or companded) as their decoder gives them.
*/
class SoundFileReader
{
public:
    /** Opens and reads the header; on failure, nothing, and why says so in a few words. */
    static std::unique_ptr<SoundFileReader> open (const BytePath& path, juce::String& why);

    /** The same for a file already open; the reader takes the descriptor. */
    static std::unique_ptr<SoundFileReader> open (int descriptor, juce::String& why);

    ~SoundFileReader();

    int getChannels() const noexcept { return info.channels; }
    double getSampleRate() const noexcept { return (double) info.samplerate; }

    /** The frames the stream holds, as far as the header and the file's length say. */
    juce::int64 getFrames() const noexcept { return (juce::int64) info.frames; }

    /** libsndfile's format code (container, encoding and byte order). */
    int getFormat() const noexcept { return info.format; }

    juce::String getFormatName() const;

    /** Bits per sample of integer and float encodings; 0 for coded ones. */
    int getBits() const noexcept { return bits; }
    bool isFloat() const noexcept { return floatingPoint; }
    bool isCoded() const noexcept { return bits == 0; }

    /** If the header promises more sample frames than the file holds: how many it promises
        (0 where it does not say in frames). libsndfile itself quietly reads what is there. */
    std::optional<juce::int64> getPromisedFrames() const noexcept { return promised; }

    /** Reads the next frames into one array per channel: how many were read, fewer at the
        end of the stream or where the decoder cannot go on (then whyStopped() may say why). */
    int read (float* const* channels, int numFrames);

    /** The decoder's or the system's reason for the last short read, if it gave one. */
    juce::String whyStopped() const;

    /** The open file, for copying it as it is. */
    int getDescriptor() const noexcept { return fd; }

    /** A name for the format of the given code, as reports show it. */
    static juce::String formatName (int format);

    /** The bytes of a sample where the file's data holds them as they are, in the machine's
        byte order (16- and 24-bit samples in WAV, W64 or RF64), so that they can be moved
        as the data's own bytes; 0 where libsndfile converts them. */
    static int packedBytesOf (SNDFILE* file, int format);

    /** Bits per sample of an integer or float encoding, 0 for a coded one. */
    static int bitsOf (int format, bool& isFloat);

private:
    SoundFileReader (int descriptor)
        : fd (descriptor), io (descriptor) {}

    void findPromisedFrames();

    int fd;
    DescriptorIo io;
    SNDFILE* file = nullptr;
    SF_INFO info {};
    int bits = 0;
    bool floatingPoint = false;
    std::optional<juce::int64> promised;
    std::vector<float> floats;
    int packedBytes = 0; // 2 or 3: samples unpacked here, from the machine's byte order
    std::vector<char> packed;
};
