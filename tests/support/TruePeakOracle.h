// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "dsp/TruePeakDetector.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The straightforward form of the true-peak filter, used as the reference: every
// interpolated value of a whole signal that starts from silence, in the detector's order
// (4 values per input sample, phase 0 first), each phase summed from tap 0 to tap 11.
inline std::vector<double> interpolatedValues (const std::vector<float>& signal)
{
    std::vector<double> out;
    out.reserve (signal.size() * 4);

    const auto input = [&] (long index) -> double
    {
        if (index < 0)
            return 0.0;

        const float s = signal[(size_t) index];
        return std::isfinite (s) ? (double) s : TruePeakDetector::nonFiniteValue;
    };

    for (long n = 0; n < (long) signal.size(); ++n)
    {
        for (const auto& phase : TruePeakDetector::coefficients)
        {
            double y = 0.0;

            for (int k = 0; k < TruePeakDetector::numTaps; ++k)
                y += phase[k] * input (n - k);

            out.push_back (y);
        }
    }

    return out;
}

/** The largest |value| among the interpolated values of input samples [begin, end), in the
    detector's own precision, before it rounds the result to float. */
inline double oracleMaxAbs (const std::vector<double>& values, size_t begin, size_t end)
{
    double peak = 0.0;

    for (size_t i = begin * 4; i < end * 4; ++i)
        peak = std::max (peak, std::abs (values[i]));

    return peak;
}

/** What measure returns for input samples [begin, end). */
inline float oraclePeak (const std::vector<double>& values, size_t begin, size_t end)
{
    return (float) oracleMaxAbs (values, begin, end);
}
