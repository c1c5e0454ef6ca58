// SPDX-License-Identifier: AGPL-3.0-or-later
#include "TruePeakDetector.h"

#include <algorithm>
#include <cmath>

// ITU-R BS.1770-4 Annex 2, phase 0 first; every value is an exact multiple of 2^-13.
const double TruePeakDetector::coefficients[numPhases][numTaps] = {
    { 0.0017089843750, 0.0109863281250, -0.0196533203125, 0.0332031250000, -0.0594482421875, 0.1373291015625,
      0.9721679687500, -0.1022949218750, 0.0476074218750, -0.0266113281250, 0.0148925781250, -0.0083007812500 },
    { -0.0291748046875, 0.0292968750000, -0.0517578125000, 0.0891113281250, -0.1665039062500, 0.4650878906250,
      0.7797851562500, -0.2003173828125, 0.1015625000000, -0.0582275390625, 0.0330810546875, -0.0189208984375 },
    { -0.0189208984375, 0.0330810546875, -0.0582275390625, 0.1015625000000, -0.2003173828125, 0.7797851562500,
      0.4650878906250, -0.1665039062500, 0.0891113281250, -0.0517578125000, 0.0292968750000, -0.0291748046875 },
    { -0.0083007812500, 0.0148925781250, -0.0266113281250, 0.0476074218750, -0.1022949218750, 0.9721679687500,
      0.1373291015625, -0.0594482421875, 0.0332031250000, -0.0196533203125, 0.0109863281250, 0.0017089843750 },
};

void TruePeakDetector::reset() noexcept
{
    history.fill (0.0);
    writePosition = 0;
}

float TruePeakDetector::measure (const float* samples, int numSamples) noexcept
{
    if (numSamples <= 0 || samples == nullptr)
        return 0.0f;

    double peak = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const float s = samples[i];
        const double v = std::isfinite (s) ? (double) s : nonFiniteValue;

        const auto w = (size_t) writePosition;
        history[w] = v;
        history[w + numTaps] = v;
        writePosition = (writePosition + 1) % numTaps;

        // Newest sample last in memory: x[k] = history[w' + 11 - k] with w' the advanced position.
        const double* newest = history.data() + writePosition + numTaps - 1;

        for (const auto& phase : coefficients)
        {
            double y = 0.0;

            for (int k = 0; k < numTaps; ++k)
                y += phase[k] * newest[-k];

            peak = std::max (peak, std::abs (y));
        }
    }

    return (float) peak;
}
