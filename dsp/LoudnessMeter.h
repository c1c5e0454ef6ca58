// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <vector>

/** The loudness of a whole programme, fed block by block: integrated loudness by ITU-R
    BS.1770-4 Annex 1, loudness range by EBU Tech 3342, and the largest momentary (400 ms)
    and short-term (3 s) loudness.

    One or two channels, each with weight 1 (left and right; a mono file counts its channel
    once). Every figure is in LUFS (the range in LU), or nothing where the gates leave no
    block: silence, or a programme too short for one block.
*/
class LoudnessMeter
{
public:
    static constexpr int maxChannels = 2;

    LoudnessMeter (double sampleRate, int numChannels);

    /** Adds the next frames, one array per channel. */
    void process (const float* const* channels, int numFrames) noexcept;

    std::optional<double> integrated() const;
    std::optional<double> loudnessRange() const;
    std::optional<double> maxMomentary() const;
    std::optional<double> maxShortTerm() const;

    /** The short-term loudness every 100 ms, from the first full 3 s on, in LUFS (minus
        infinity for silence). */
    std::vector<double> shortTermHistory() const;

    /** A biquad, y = b0·x + b1·x[−1] + b2·x[−2] − a1·y[−1] − a2·y[−2]. The high pass's
        numerator is always 1, −2, 1. */
    struct Biquad
    {
        double b0, b1, b2, a1, a2;
    };

    /** The two stages of the K-weighting filter at a sample rate: the pre-filter (a high
        shelf) and the RLB weighting (a high pass). */
    static std::array<Biquad, 2> kWeighting (double sampleRate);

private:
    /** Filters n frames from offset on and returns the sum of the squares over channels;
        Lanes holds one value for each channel. */
    template <typename Lanes>
    double filterAndSquare (const float* const* channels, int offset, int n) noexcept;

    void endSubBlock();

    struct Channel
    {
        double z1 = 0, z2 = 0, w1 = 0, w2 = 0; // the two stages' state
    };

    std::array<Biquad, 2> filter;
    int numChannels;
    std::array<Channel, maxChannels> state {};

    // The signal's power is summed over sub-blocks of 100 ms: a momentary block is 4 of them
    // (400 ms, a new one every 100 ms: 75 % overlap), a short-term block 30 (3 s).
    long long rate;
    long long subBlockIndex = 0, samplesInSubBlock = 0, subBlockLength = 0;
    double subBlockSum = 0;
    std::vector<double> subBlockSums;
    std::vector<long long> subBlockLengths;

    std::vector<double> momentaryPowers, shortTermPowers; // mean squares, summed over channels
};
