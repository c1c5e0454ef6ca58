// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "RenderResult.h"

#include "dsp/LoudnessMeter.h"
#include "dsp/TruePeakDetector.h"

#include <array>

/** Everything the renderer measures of an output, fed piece by piece in order: the sample
    peak, the true peak per channel (the plug-in's own detector), and the loudness.
*/
class OutputMeter
{
public:
    OutputMeter (double sampleRate, int numChannels);

    void measure (const float* const* channels, int numFrames) noexcept;

    /** Ends the measurement and gives its figures to the result. */
    void finish (RenderResult& result);

private:
    int numChannels;
    LoudnessMeter loudness;
    std::array<TruePeakDetector, 2> detectors;
    std::array<float, 2> truePeak {}, samplePeak {};
};
