// SPDX-License-Identifier: AGPL-3.0-or-later
#include "RenderBatch.h"

#include "RenderJob.h"

#include "plugin/LevelText.h"
#include "plugin/ParameterLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
/** How far below the target the trim aims, in dB: room for the rounding of integer output. */
constexpr double targetMargin = 0.001;

/** Tries with a lower trim when a written file still comes out above the target. */
constexpr int maxTargetTries = 5;
} // namespace

RenderBatch::RenderBatch (const RenderOptions& o)
    : options (o)
{
}

float RenderBatch::trimForTarget (double measuredDb, double targetDb)
{
    if (! std::isfinite (measuredDb))
        return Parameters::trim.maximum;

    const double steps = std::floor ((targetDb - targetMargin - measuredDb) / (double) Parameters::trim.step);
    return (float) juce::jlimit ((double) Parameters::trim.minimum, (double) Parameters::trim.maximum, steps * (double) Parameters::trim.step);
}

RenderResult RenderBatch::runOne (const BytePath& input, std::optional<float> trim, std::optional<double> ceiling, bool* overshot)
{
    RenderJob job (options, input, options.outputFor (input), trim);
    job.truePeakCeiling = ceiling;
    job.onProgress = [this, &input] (double done)
    {
        if (onProgress)
            onProgress (input, done);
    };

    auto result = job.run();

    if (overshot != nullptr)
        *overshot = job.overshot;

    return result;
}

RenderResult RenderBatch::renderToTarget (const BytePath& input, float trim, std::optional<double> ceiling, bool mayLower)
{
    for (int attempt = 1;; ++attempt)
    {
        // The file as written is what counts: it is never above the ceiling.
        bool overshot = false;
        auto result = runOne (input, trim, ceiling, &overshot);

        if (! overshot || ! mayLower || trim <= Parameters::trim.minimum || attempt >= maxTargetTries)
            return result;

        trim = juce::jmax (Parameters::trim.minimum, trim - Parameters::trim.step);
    }
}

double RenderBatch::trimForLoudness (double measuredLufs, double targetLufs)
{
    const double step = (double) Parameters::trim.step;
    return std::round ((targetLufs - measuredLufs) / step) * step;
}

std::vector<RenderResult> RenderBatch::measureAll() const
{
    RenderOptions measuring (options);
    measuring.analyzeOnly = true;
    measuring.saveState = BytePath();
    std::vector<RenderResult> measured;

    for (const auto& input : options.inputs)
    {
        RenderJob job (measuring, input, {}, 0.0f);
        measured.push_back (job.run());
    }

    return measured;
}

std::vector<RenderResult> RenderBatch::run()
{
    if (options.targetTruePeak)
        return toTruePeak();

    if (options.targetLoudness)
        return toLoudness();

    std::vector<RenderResult> results;

    for (const auto& input : options.inputs)
        results.push_back (runOne (input, {}, {}, nullptr));

    return results;
}

std::vector<RenderResult> RenderBatch::toTruePeak()
{
    const auto measured = measureAll();

    // One trim for all: the loudest file decides.
    double loudest = -std::numeric_limits<double>::infinity();

    for (const auto& m : measured)
        if (m.error.isEmpty())
            loudest = juce::jmax (loudest, decibels (m.truePeakMax));

    std::vector<RenderResult> results;

    for (size_t i = 0; i < measured.size(); ++i)
    {
        if (measured[i].error.isNotEmpty())
        {
            results.push_back (measured[i]);
            results.back().output = options.outputFor (options.inputs[i]);
            continue;
        }

        const double from = options.sameGain ? loudest : decibels (measured[i].truePeakMax);
        results.push_back (renderToTarget (options.inputs[i], trimForTarget (from, *options.targetTruePeak), options.targetTruePeak, ! options.sameGain));
    }

    return results;
}

std::vector<RenderResult> RenderBatch::toLoudness()
{
    auto measured = measureAll();
    const double target = *options.targetLoudness;
    const auto ceiling = options.maxTruePeak;
    constexpr double unlimited = std::numeric_limits<double>::infinity();

    // Each file's two limits: the trim that meets the loudness target, and the trim that keeps
    // the true peak at the ceiling. A file that cannot be gated has no loudness to move.
    std::vector<double> loudnessTrims (measured.size(), unlimited), ceilingTrims (measured.size(), unlimited);

    for (size_t i = 0; i < measured.size(); ++i)
    {
        auto& m = measured[i];

        if (m.error.isNotEmpty())
            continue;

        if (! m.integratedLoudness)
        {
            m.error = "'" + m.input.text() + "' has no integrated loudness to move (silence, or shorter than 400 ms); nothing was written";
            continue;
        }

        loudnessTrims[i] = trimForLoudness (*m.integratedLoudness, target);

        if (ceiling)
            ceilingTrims[i] = trimForTarget (decibels (m.truePeakMax), *ceiling);
    }

    if (options.sameGain)
    {
        // The loudest file meets the target, and every file the ceiling.
        double loudnessTrim = unlimited, ceilingTrim = unlimited;

        for (size_t i = 0; i < measured.size(); ++i)
        {
            loudnessTrim = juce::jmin (loudnessTrim, loudnessTrims[i]);
            ceilingTrim = juce::jmin (ceilingTrim, ceilingTrims[i]);
        }

        std::fill (loudnessTrims.begin(), loudnessTrims.end(), loudnessTrim);
        std::fill (ceilingTrims.begin(), ceilingTrims.end(), ceilingTrim);
    }

    std::vector<RenderResult> results;

    for (size_t i = 0; i < measured.size(); ++i)
    {
        if (measured[i].error.isNotEmpty())
        {
            results.push_back (measured[i]);
            results.back().output = options.outputFor (options.inputs[i]);
            continue;
        }

        const bool byCeiling = ceilingTrims[i] < loudnessTrims[i];
        const auto wanted = juce::jmin (loudnessTrims[i], ceilingTrims[i]);
        const auto trim = (float) juce::jlimit ((double) Parameters::trim.minimum, (double) Parameters::trim.maximum, wanted);
        auto result = renderToTarget (options.inputs[i], trim, ceiling, ! options.sameGain);

        if (result.error.isEmpty())
        {
            result.trimSetBy = byCeiling ? "the true-peak ceiling" : "the loudness target";

            if (! byCeiling && (double) trim != wanted)
                result.warning = "'" + result.input.text() + "' needs a trim of " + formatTrimDb ((float) wanted)
                                 + " to reach the loudness target; the trim stops at " + formatTrimDb (trim);
        }

        results.push_back (result);
    }

    return results;
}
