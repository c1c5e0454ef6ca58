// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "DescriptorIo.h"
#include "TriangularDither.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

/** An audio file written through libsndfile into an open descriptor.

    Integer encodings get samples rounded to their own depth (see SampleConversion), float
    encodings the floats as they are, and coded ones (lossy or companded) are encoded again
    at the encoder's highest quality.
*/
class SoundFileWriter
{
public:
    /** Starts a file of the given libsndfile format on the descriptor (which stays the
        caller's); nothing if the format cannot be written so, and why says so. */
    static std::unique_ptr<SoundFileWriter> create (int descriptor, int format, int channels, double sampleRate, juce::String& why);

    ~SoundFileWriter();

    /** From now on, integer samples of 16 bits or fewer get triangular dither before they
        are rounded, from generators seeded with seed (one a channel). */
    void enableDither (std::uint64_t seed);

    /** Whether samples are dithered: enabled, and a depth that takes it. */
    bool dithers() const noexcept { return ! dither.empty(); }

    /** Writes frames from one array per channel; false if anything failed. */
    bool write (const float* const* channels, int numFrames);

    /** Finishes the file (the header is written last); false if anything failed since the
        start. Call once. */
    bool close();

private:
    SoundFileWriter (int descriptor)
        : io (descriptor) {}

    DescriptorIo io;
    SNDFILE* file = nullptr;
    int channels = 0, bits = 0;
    bool floatingPoint = false, failed = false;
    std::vector<juce::int32> integers, interleavedIntegers;
    std::vector<float> interleavedFloats, dithered;
    int packedBytes = 0; // 2 or 3: samples packed here, in the machine's byte order
    std::vector<char> packed;
    std::vector<TriangularDither> dither; // one a channel, when enabled
};
