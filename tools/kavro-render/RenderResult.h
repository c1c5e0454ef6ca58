// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "BytePath.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>

/** What one input's run did and measured, for the text and the JSON report. */
struct RenderResult
{
    BytePath input, output; // output: none when only analysing
    juce::String error; // empty when the file was done

    // The input as read.
    juce::String format;
    int channels = 0;
    double sampleRate = 0.0;
    int bits = 0; // 0 for coded (lossy or companded) encodings
    bool isFloat = false;
    juce::int64 frames = -1; // -1 until the file was opened

    // The output as written.
    juce::String outputFormat;
    int outputBits = 0;
    bool outputIsFloat = false;
    bool dithered = false;

    // The settings applied.
    float trimDb = 0.0f, balance = 0.0f;
    bool invL = false, invR = false, mono = false;
    int blockSize = 0;
    std::optional<double> targetTruePeak;
    std::optional<double> targetLoudness, maxTruePeak;
    juce::String trimSetBy; // with --target-lufs: which limit set the trim
    juce::String warning; // a file done, but not as asked

    // Levels of the output, linear (1.0 = 0 dB), per channel and the largest.
    std::array<float, 2> truePeak {};
    float truePeakMax = 0.0f;
    std::array<float, 2> samplePeak {};
    float samplePeakMax = 0.0f;

    // Loudness of the output: integrated, maximum momentary and short-term in LUFS, the
    // range in LU; none where the gates leave nothing (silence, or too short).
    std::optional<double> integratedLoudness, loudnessRange, maxMomentaryLoudness, maxShortTermLoudness;
};

/** A linear level in dB at full precision, for the target arithmetic and the JSON report;
    minus infinity for silence (0 or less). The text report uses the plug-in's level texts. */
inline double decibels (float linear)
{
    return linear > 0.0f ? 20.0 * std::log10 (static_cast<double> (linear)) : -std::numeric_limits<double>::infinity();
}
