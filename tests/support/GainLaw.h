// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

// The gain law, written out plainly in double precision: the trim as a gain of 10^(dB / 20);
// a balance towards one side lowers the other side linearly, to silence at 100; each polarity
// switch turns its channel over; mono gives both sides the mean of the two channels, each side
// at its own balance gain. On one channel only the trim and the left polarity act. The tests'
// reference, kept apart from the code under test so that it cannot share that code's faults.
namespace testsupport
{
/** The gain of a level change in dB. */
inline double decibelsToGain (double decibels) { return std::pow (10.0, decibels / 20.0); }

/** The matrix a set of settings settles on, as { ll, lr, rl, rr }: left = L × ll + R × lr and
    right = L × rl + R × rr (mono: left = L × ll). Balance runs from −100 to 100. */
inline std::array<double, 4> gainLaw (double trimDecibels, double balance, bool invertLeft, bool invertRight, bool mono, int numChannels)
{
    const double a = decibelsToGain (trimDecibels);
    const double sL = invertLeft ? -1.0 : 1.0;
    const double sR = invertRight ? -1.0 : 1.0;

    if (numChannels == 1)
        return { sL * a, 0.0, 0.0, 0.0 };

    const double g = balance / 100.0;
    const double gL = std::min (1.0 - g, 1.0) * a;
    const double gR = std::min (1.0 + g, 1.0) * a;

    if (mono)
        return { 0.5 * gL * sL, 0.5 * gL * sR, 0.5 * gR * sL, 0.5 * gR * sR };

    return { sL * gL, 0.0, 0.0, sR * gR };
}

/** One stereo sample as the plug-in must compute it once its matrix has settled:
    left = R × lr + L × ll and right = R × rr + L × rl, in double precision, each rounded to
    float. */
inline std::array<float, 2> applyGainLaw (const std::array<double, 4>& m, float left, float right)
{
    const double L = left;
    const double R = right;
    return { (float) (R * m[1] + L * m[0]), (float) (R * m[3] + L * m[2]) };
}
} // namespace testsupport
