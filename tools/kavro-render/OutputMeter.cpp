// SPDX-License-Identifier: AGPL-3.0-or-later
#include "OutputMeter.h"

#include <juce_audio_basics/juce_audio_basics.h>

OutputMeter::OutputMeter (double sampleRate, int channels)
    : numChannels (juce::jlimit (1, 2, channels)), loudness (sampleRate, numChannels)
{
}

void OutputMeter::measure (const float* const* channels, int numFrames) noexcept
{
    loudness.process (channels, numFrames);

    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (channels[c], numFrames);
        samplePeak[c] = juce::jmax (samplePeak[c], -range.getStart(), range.getEnd());
        truePeak[c] = juce::jmax (truePeak[c], detectors[c].measure (channels[c], numFrames));
    }
}

void OutputMeter::finish (RenderResult& result)
{
    // The interpolation around the last samples needs the samples after them, and the file
    // ends in silence: feed that silence through, so that every sample's neighbourhood is
    // measured, the last ones included. The samples themselves are points of the waveform
    // too: a true peak is never below the sample peak (the filter's middle tap is slightly
    // below 1).
    const std::array<float, TruePeakDetector::numTaps - 1> silence {};

    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        truePeak[c] = juce::jmax (truePeak[c], detectors[c].measure (silence.data(), (int) silence.size()));
        result.truePeak[c] = juce::jmax (truePeak[c], samplePeak[c]);
        result.samplePeak[c] = samplePeak[c];
    }

    result.samplePeakMax = juce::jmax (result.samplePeak[0], result.samplePeak[1]);
    result.truePeakMax = juce::jmax (result.truePeak[0], result.truePeak[1]);
    result.integratedLoudness = loudness.integrated();
    result.loudnessRange = loudness.loudnessRange();
    result.maxMomentaryLoudness = loudness.maxMomentary();
    result.maxShortTermLoudness = loudness.maxShortTerm();
}
