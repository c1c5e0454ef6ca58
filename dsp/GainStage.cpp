// SPDX-License-Identifier: AGPL-3.0-or-later
#include "GainStage.h"

#include <algorithm>
#include <cmath>

void GainStage::prepare (double newSampleRate, int numChannels)
{
    // The negated test also sends NaN to the default.
    sampleRate = (newSampleRate > 0.0) ? newSampleRate : defaultSampleRate;
    channelMode = (numChannels == 1) ? 1 : 2;
    updateTargets();
    current = target;
    step = {};
    rampRemaining = 0;
}

void GainStage::setTrim (float dB)
{
    // A NaN compares unequal to everything, so it always counts as a change.
    if (! (dB == trim))
    {
        trim = dB;
        updateTargets();
    }
}

void GainStage::setPolarity (bool newInvertLeft, bool newInvertRight)
{
    if (newInvertLeft != invertLeft || newInvertRight != invertRight)
    {
        invertLeft = newInvertLeft;
        invertRight = newInvertRight;
        updateTargets();
    }
}

void GainStage::setMono (bool shouldSumToMono)
{
    if (shouldSumToMono != mono)
    {
        mono = shouldSumToMono;
        updateTargets();
    }
}

void GainStage::setBalance (float amount)
{
    const auto clamped = std::clamp (amount, -maxBalance, maxBalance);

    if (! (clamped == balance))
    {
        balance = clamped;
        updateTargets();
    }
}

int GainStage::getRampLength() const noexcept
{
    return (int) std::max (1L, std::lround (sampleRate * rampSeconds));
}

void GainStage::updateTargets()
{
    const double a = std::pow (10.0, (double) trim / 20.0);
    const double sL = invertLeft ? -1.0 : 1.0;
    const double sR = invertRight ? -1.0 : 1.0;

    if (channelMode == 1)
    {
        target = { sL * a, 0.0, 0.0, 0.0 };
    }
    else
    {
        const double g = (double) balance / (double) maxBalance;
        const double gL = std::min (1.0 - g, 1.0) * a;
        const double gR = std::min (1.0 + g, 1.0) * a;

        if (mono)
            target = { 0.5 * gL * sL, 0.5 * gL * sR, 0.5 * gR * sL, 0.5 * gR * sR };
        else
            target = { sL * gL, 0.0, 0.0, sR * gR };
    }

    const int length = getRampLength();
    rampRemaining = length;

    for (size_t k = 0; k < 4; ++k)
        step[k] = (target[k] - current[k]) / (double) length;
}

bool GainStage::isNeutral() const noexcept
{
    // Looks at the settings, not at the coefficients, so the default case stays bit-exact.
    return rampRemaining == 0 && trim == 0.0f && ! invertLeft
           && (channelMode == 1 || (! invertRight && ! mono && balance == 0.0f));
}

void GainStage::process (float* left, float* right, int numSamples)
{
    processWith (*chosenKernels, left, right, numSamples);
}

void GainStage::processOn (simd::Path path, float* left, float* right, int numSamples)
{
    processWith (simd::kernelsFor (path), left, right, numSamples);
}

void GainStage::processWith (const simd::Kernels& kernels, float* left, float* right, int numSamples)
{
    if (numSamples <= 0 || left == nullptr)
        return;

    // A two-channel stage handed a single channel (a host ignoring the accepted layouts)
    // processes that channel with the left-from-left coefficient and never touches a second.
    const bool twoChannels = channelMode == 2 && right != nullptr;
    int i = 0;

    if (rampRemaining > 0)
    {
        // Every ramp sample but the last moves the coefficients one step, so the ramp goes one
        // sample at a time, on copies the compiler can keep in registers.
        const int moving = std::min (numSamples, rampRemaining - 1);
        Matrix c = current;

        if (twoChannels)
        {
            for (; i < moving; ++i)
            {
                for (size_t k = 0; k < 4; ++k)
                    c[k] += step[k];

                const double L = (double) left[i];
                const double R = (double) right[i];
                left[i] = (float) (R * c[1] + L * c[0]);
                right[i] = (float) (R * c[3] + L * c[2]);
            }
        }
        else
        {
            for (; i < moving; ++i)
            {
                for (size_t k = 0; k < 4; ++k)
                    c[k] += step[k];

                left[i] = (float) ((double) left[i] * c[0]);
            }
        }

        current = c;
        rampRemaining -= moving;

        if (i == numSamples)
            return;

        // The ramp's last sample gets exactly the target, no rounding drift, and from there
        // on the coefficients stand still.
        rampRemaining = 0;
        current = target;
    }

    // Fixed coefficients from here on; neutral settings leave the samples untouched.
    if (isNeutral())
        return;

    if (twoChannels)
        kernels.matrix (left + i, right + i, numSamples - i, current.data());
    else
        kernels.gain (left + i, numSamples - i, current[0]);
}
