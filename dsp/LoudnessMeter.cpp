// SPDX-License-Identifier: AGPL-3.0-or-later
#include "LoudnessMeter.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
constexpr double pi = 3.14159265358979323846;

/** The loudness of a mean square summed over channels, in LUFS. */
double loudness (double power)
{
    return -0.691 + 10.0 * std::log10 (power);
}

/** The mean square whose loudness is the given one. */
double powerOf (double lufs)
{
    return std::pow (10.0, (lufs + 0.691) / 10.0);
}

constexpr double absoluteGate = -70.0; // LUFS

/** The mean of the powers above the absolute gate and above the relative gate (relativeGate
    below the mean of those above the absolute one), or nothing if none is left. */
std::optional<std::vector<double>> gated (const std::vector<double>& powers, double relativeGate)
{
    const double absolute = powerOf (absoluteGate);
    std::vector<double> kept;

    for (auto p : powers)
        if (p > absolute)
            kept.push_back (p);

    if (kept.empty())
        return std::nullopt;

    double sum = 0;

    for (auto p : kept)
        sum += p;

    const double relative = powerOf (loudness (sum / (double) kept.size()) + relativeGate);
    std::vector<double> twice;

    for (auto p : kept)
        if (p > relative)
            twice.push_back (p);

    if (twice.empty())
        return std::nullopt;

    return twice;
}
} // namespace

std::array<LoudnessMeter::Biquad, 2> LoudnessMeter::kWeighting (double sampleRate)
{
    // The standard gives both stages at 48 kHz only. They are the bilinear transforms of two
    // analog filters, so each rate gets the same analog response mapped by its own transform
    // (with the frequency prewarped, K = tan (π f0 / fs)): a high shelf of +4 dB at about
    // 1.68 kHz and a second-order high pass at about 38 Hz. The analog parameters below are
    // those whose transform at 48 kHz gives the standard's coefficients (to about 1e-8).
    Biquad shelf {}, highPass {};
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan (pi * f0 / sampleRate);
        const double vh = std::pow (10.0, gainDb / 20.0);
        const double vb = std::pow (vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        shelf = { (vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan (pi * f0 / sampleRate);
        const double a0 = 1.0 + k / q + k * k;
        highPass = { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
    }
    return { shelf, highPass };
}

LoudnessMeter::LoudnessMeter (double sampleRate, int channels)
    : filter (kWeighting (sampleRate)), numChannels (std::clamp (channels, 1, maxChannels)), rate (std::llround (sampleRate))
{
    subBlockLength = rate / 10; // the first sub-block ends at frame ⌊rate / 10⌋
}

namespace
{
/** Two doubles in one vector register, with element-wise arithmetic: both channels of a
    stereo signal go through the same steps at once, in the same order as one would alone. */
using Pair = double __attribute__ ((vector_size (16)));
} // namespace

template <typename Lanes>
double LoudnessMeter::filterAndSquare (const float* const* channels, int offset, int n) noexcept
{
    // Transposed direct form II, two state values a stage; the high pass's numerator is
    // 1, −2, 1 and needs no multiplication. Each recursion waits on its own last output, and
    // the recursion's term comes last so that its path is short. Stereo runs as the two lanes
    // of a Pair, so two channels take hardly longer than one.
    constexpr bool stereo = std::is_same_v<Lanes, Pair>;
    const auto& [s, h] = filter;
    const auto lane = [] (const Lanes& v, int c) -> double
    {
        if constexpr (stereo)
            return v[c];
        else
            return c == 0 ? v : 0.0;
    };

    Lanes z1 {}, z2 {}, w1 {}, w2 {}, sum {};

    if constexpr (stereo)
    {
        z1 = Pair { state[0].z1, state[1].z1 };
        z2 = Pair { state[0].z2, state[1].z2 };
        w1 = Pair { state[0].w1, state[1].w1 };
        w2 = Pair { state[0].w2, state[1].w2 };
    }
    else
    {
        z1 = state[0].z1;
        z2 = state[0].z2;
        w1 = state[0].w1;
        w2 = state[0].w2;
    }

    for (int i = 0; i < n; ++i)
    {
        Lanes x;

        if constexpr (stereo)
            x = Pair { (double) channels[0][offset + i], (double) channels[1][offset + i] };
        else
            x = (double) channels[0][offset + i];

        const Lanes m = s.b0 * x + z1;
        z1 = (s.b1 * x + z2) - s.a1 * m;
        z2 = s.b2 * x - s.a2 * m;
        const Lanes y = m + w1;
        w1 = (w2 - 2.0 * m) - h.a1 * y;
        w2 = m - h.a2 * y;
        sum += y * y;
    }

    double total = 0;

    for (int c = 0; c < (stereo ? 2 : 1); ++c)
    {
        state[(size_t) c] = { lane (z1, c), lane (z2, c), lane (w1, c), lane (w2, c) };
        total += lane (sum, c);
    }

    return total;
}

void LoudnessMeter::process (const float* const* channels, int numFrames) noexcept
{
    int done = 0;

    while (done < numFrames)
    {
        const int n = (int) std::min<long long> (numFrames - done, subBlockLength - samplesInSubBlock);
        subBlockSum += numChannels == 2 ? filterAndSquare<Pair> (channels, done, n) : filterAndSquare<double> (channels, done, n);
        samplesInSubBlock += n;
        done += n;

        if (samplesInSubBlock == subBlockLength)
            endSubBlock();
    }
}

void LoudnessMeter::endSubBlock()
{
    subBlockSums.push_back (subBlockSum);
    subBlockLengths.push_back (subBlockLength);
    subBlockSum = 0;
    samplesInSubBlock = 0;
    ++subBlockIndex;

    // Sub-block k ends at frame ⌊(k + 1) · rate / 10⌋, so rates that are no multiple of 10
    // still make blocks of exactly 100 ms on average.
    subBlockLength = (subBlockIndex + 1) * rate / 10 - subBlockIndex * rate / 10;

    const auto meanOver = [this] (size_t count)
    {
        double sum = 0;
        long long length = 0;

        for (size_t i = subBlockSums.size() - count; i < subBlockSums.size(); ++i)
        {
            sum += subBlockSums[i];
            length += subBlockLengths[i];
        }

        return sum / (double) length;
    };

    if (subBlockSums.size() >= 4)
        momentaryPowers.push_back (meanOver (4));

    if (subBlockSums.size() >= 30)
        shortTermPowers.push_back (meanOver (30));
}

std::optional<double> LoudnessMeter::integrated() const
{
    const auto kept = gated (momentaryPowers, -10.0);

    if (! kept)
        return std::nullopt;

    double sum = 0;

    for (auto p : *kept)
        sum += p;

    return loudness (sum / (double) kept->size());
}

std::optional<double> LoudnessMeter::loudnessRange() const
{
    auto kept = gated (shortTermPowers, -20.0);

    if (! kept)
        return std::nullopt;

    // The 10th and the 95th percentile of the short-term loudness that passed both gates.
    std::sort (kept->begin(), kept->end());
    const auto at = [&kept] (double share)
    { return loudness ((*kept)[(size_t) std::lround ((double) (kept->size() - 1) * share)]); };
    return at (0.95) - at (0.10);
}

std::optional<double> LoudnessMeter::maxMomentary() const
{
    if (momentaryPowers.empty())
        return std::nullopt;

    const double top = *std::max_element (momentaryPowers.begin(), momentaryPowers.end());
    return top > 0 ? std::optional<double> (loudness (top)) : std::nullopt;
}

std::optional<double> LoudnessMeter::maxShortTerm() const
{
    if (shortTermPowers.empty())
        return std::nullopt;

    const double top = *std::max_element (shortTermPowers.begin(), shortTermPowers.end());
    return top > 0 ? std::optional<double> (loudness (top)) : std::nullopt;
}

std::vector<double> LoudnessMeter::shortTermHistory() const
{
    std::vector<double> history;

    for (auto p : shortTermPowers)
        history.push_back (p > 0 ? loudness (p) : -HUGE_VAL);

    return history;
}
