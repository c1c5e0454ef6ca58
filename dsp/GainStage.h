// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "Simd.h"

#include <array>

/** The whole audio path: a 2x2 gain matrix applied in place to one or two channels.

    Trim, polarity, balance and the mono sum are folded into one matrix. Every change moves
    the matrix linearly to its new coefficients over 20 ms, so nothing ever clicks. With
    neutral settings and no ramp running, samples pass untouched (bit-exact).

    Not thread-safe: the processor calls it from the audio thread, and from prepareToPlay,
    which never overlaps the audio callback. Allocates nothing.
*/
class GainStage
{
public:
    /** Coefficient order: left-from-left, left-from-right, right-from-left, right-from-right. */
    using Matrix = std::array<double, 4>;

    static constexpr double defaultSampleRate = 48000.0;
    static constexpr double rampSeconds = 0.02;

    /** Balance runs from -maxBalance, the right side silent, to maxBalance, the left side
        silent; the host parameter has the same range. */
    static constexpr float maxBalance = 100.0f;

    /** Adopts the sample rate (48000 for 0, negative or NaN), picks one-channel mode for
        exactly one channel, and jumps to the current settings without a ramp. */
    void prepare (double sampleRate, int numChannels);

    void setTrim (float dB);
    void setPolarity (bool invertLeft, bool invertRight);
    void setMono (bool shouldSumToMono);
    void setBalance (float amount);

    /** Processes in place. right is not used in one-channel mode and may be null there. */
    void process (float* left, float* right, int numSamples);

    /** process on the given instruction-set path instead of the widest one this processor
        has, for tests and benchmarks. Every path gives the same result, bit for bit. */
    void processOn (simd::Path path, float* left, float* right, int numSamples);

    // Read-only views, for the processor's tests and tools.
    double getSampleRate() const noexcept { return sampleRate; }
    int getChannelMode() const noexcept { return channelMode; }
    float getTrim() const noexcept { return trim; }
    float getBalance() const noexcept { return balance; }
    const Matrix& getCurrent() const noexcept { return current; }
    const Matrix& getTarget() const noexcept { return target; }
    int getRampRemaining() const noexcept { return rampRemaining; }
    int getRampLength() const noexcept;

private:
    void updateTargets();
    bool isNeutral() const noexcept;
    void processWith (const simd::Kernels& kernels, float* left, float* right, int numSamples);

    // Chosen with the object, so no audio block ever makes the choice.
    const simd::Kernels* chosenKernels = &simd::dispatched();
    double sampleRate = defaultSampleRate;
    int channelMode = 2;
    float trim = 0.0f;
    float balance = 0.0f;
    bool invertLeft = false;
    bool invertRight = false;
    bool mono = false;
    Matrix current { 1.0, 0.0, 0.0, 1.0 };
    Matrix target { 1.0, 0.0, 0.0, 1.0 };
    Matrix step {};
    int rampRemaining = 0;
};
