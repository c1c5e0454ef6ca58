// SPDX-License-Identifier: AGPL-3.0-or-later
#include "RenderBatch.h"

#include "RenderJob.h"

#include "plugin/ParameterLayout.h"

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

RenderResult RenderBatch::renderToTarget (const BytePath& input, float trim, bool mayLower)
{
    for (int attempt = 1;; ++attempt)
    {
        // The file as written is what counts: it is never above the target.
        bool overshot = false;
        auto result = runOne (input, trim, options.targetTruePeak, &overshot);

        if (! overshot || ! mayLower || trim <= Parameters::trim.minimum || attempt >= maxTargetTries)
            return result;

        trim = juce::jmax (Parameters::trim.minimum, trim - Parameters::trim.step);
    }
}

std::vector<RenderResult> RenderBatch::run()
{
    std::vector<RenderResult> results;

    if (! options.targetTruePeak)
    {
        for (const auto& input : options.inputs)
            results.push_back (runOne (input, {}, {}, nullptr));

        return results;
    }

    // First the true peak of every file at the other settings, with the trim at 0 dB.
    RenderOptions measuring (options);
    measuring.analyzeOnly = true;
    measuring.saveState = BytePath();
    std::vector<RenderResult> measured;

    for (const auto& input : options.inputs)
    {
        RenderJob job (measuring, input, {}, 0.0f);
        measured.push_back (job.run());
    }

    // One trim for all: the loudest file decides.
    double loudest = -std::numeric_limits<double>::infinity();

    for (const auto& m : measured)
        if (m.error.isEmpty())
            loudest = juce::jmax (loudest, decibels (m.truePeakMax));

    for (size_t i = 0; i < measured.size(); ++i)
    {
        if (measured[i].error.isNotEmpty())
        {
            results.push_back (measured[i]);
            results.back().output = options.outputFor (options.inputs[i]);
            continue;
        }

        const double from = options.sameGain ? loudest : decibels (measured[i].truePeakMax);
        results.push_back (renderToTarget (options.inputs[i], trimForTarget (from, *options.targetTruePeak), ! options.sameGain));
    }

    return results;
}
