// SPDX-License-Identifier: AGPL-3.0-or-later
#include "RenderBatch.h"

#include "RenderJob.h"

#include "plugin/LevelText.h"
#include "plugin/ParameterLayout.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
/** How far below the target the trim aims, in dB: room for the rounding of integer output. */
constexpr double targetMargin = 0.001;

/** Tries with a lower trim when a written file still comes out above the target, or with
    another when a lossy encoder moved its loudness. */
constexpr int maxTargetTries = 5;

/** How far from a loudness target a written file may land before its trim is corrected, in
    LU: half the promised tenth. */
constexpr double loudnessTolerance = 0.05;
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
        const std::scoped_lock lock (progressLock);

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

void RenderBatch::forEachFile (size_t count, const std::function<void (size_t)>& work) const
{
    // Each thread takes the next file not yet taken; every file is a job of its own, with its
    // own processor, so the threads share nothing but this counter.
    std::atomic<size_t> next { 0 };
    const auto worker = [&]
    {
        for (size_t i; (i = next++) < count;)
            work (i);
    };

    std::vector<std::thread> threads;
    const auto extra = juce::jmin ((size_t) options.jobsToRun(), count);

    for (size_t t = 1; t < extra; ++t)
        threads.emplace_back (worker);

    worker();

    for (auto& t : threads)
        t.join();
}

std::vector<RenderResult> RenderBatch::measureAll() const
{
    RenderOptions measuring (options);
    measuring.analyzeOnly = true;
    measuring.saveState = BytePath();
    std::vector<RenderResult> measured (options.inputs.size());

    forEachFile (measured.size(), [&] (size_t i)
                 { measured[i] = RenderJob (measuring, options.inputs[i], {}, 0.0f).run(); });
    return measured;
}

std::vector<RenderResult> RenderBatch::renderMeasured (const std::vector<RenderResult>& measured,
                                                       const std::function<RenderResult (size_t)>& render) const
{
    std::vector<RenderResult> results (measured.size());

    forEachFile (results.size(), [&] (size_t i)
                 {
        if (measured[i].error.isEmpty())
        {
            results[i] = render (i);
            return;
        }

        // It failed in the first pass: nothing is written, and the report says so once.
        results[i] = measured[i];
        results[i].output = options.outputFor (options.inputs[i]); });

    return results;
}

std::vector<RenderResult> RenderBatch::run()
{
    if (options.targetTruePeak)
        return toTruePeak();

    if (options.targetLoudness)
        return toLoudness();

    std::vector<RenderResult> results (options.inputs.size());
    forEachFile (results.size(), [&] (size_t i)
                 { results[i] = runOne (options.inputs[i], {}, {}, nullptr); });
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

    return renderMeasured (measured, [&] (size_t i)
                           {
        const double from = options.sameGain ? loudest : decibels (measured[i].truePeakMax);
        return renderToTarget (options.inputs[i], trimForTarget (from, *options.targetTruePeak), options.targetTruePeak, ! options.sameGain); });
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

    return renderMeasured (measured, [&] (size_t i)
                           {
        const bool byCeiling = ceilingTrims[i] < loudnessTrims[i];
        const auto wanted = juce::jmin (loudnessTrims[i], ceilingTrims[i]);
        const auto limit = [] (double t) { return (float) juce::jlimit ((double) Parameters::trim.minimum, (double) Parameters::trim.maximum, t); };
        auto trim = limit (wanted);
        auto result = renderToTarget (options.inputs[i], trim, ceiling, ! options.sameGain);

        // A lossy encoder moves the loudness a little: the file as written is what must meet
        // the target, so its own trim follows what it missed by.
        for (int attempt = 1; attempt < maxTargetTries && ! options.sameGain && ! byCeiling && result.error.isEmpty()
                              && result.integratedLoudness && std::abs (*result.integratedLoudness - target) > loudnessTolerance;
             ++attempt)
        {
            const auto corrected = limit (juce::jmin ((double) trim + trimForLoudness (*result.integratedLoudness, target), ceilingTrims[i]));

            if (corrected == trim)
                break;

            trim = corrected;
            result = renderToTarget (options.inputs[i], trim, ceiling, true);
        }

        if (result.error.isEmpty())
        {
            result.trimSetBy = byCeiling ? "the true-peak ceiling" : "the loudness target";

            if (! byCeiling && (wanted > (double) Parameters::trim.maximum || wanted < (double) Parameters::trim.minimum))
                result.warning = "'" + result.input.text() + "' needs a trim of " + formatTrimDb ((float) wanted)
                                 + " to reach the loudness target; the trim stops at " + formatTrimDb (trim);
        }

        return result; });
}
