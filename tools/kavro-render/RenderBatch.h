// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "RenderOptions.h"
#include "RenderResult.h"

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

/** Every input of a command line, one after another: a failing file is recorded and the
    others go on. With a true-peak or a loudness target each file is measured first and the
    trim that lands it on the target is applied (one trim for all with --same-gain).
*/
class RenderBatch
{
public:
    explicit RenderBatch (const RenderOptions& options);

    /** Called as work goes on: the input, the share of it done (0 to 1). With several files
        at once, from their threads, one call at a time. */
    std::function<void (const BytePath&, double)> onProgress;

    std::vector<RenderResult> run();

    /** The trim that brings a true peak of measuredDb (at 0 dB trim) to the target without
        passing it: rounded down to the trim's step, within its range. */
    static float trimForTarget (double measuredDb, double targetDb);

    /** The trim that moves an integrated loudness of measuredLufs (at 0 dB trim) to the
        target: rounded to the trim's nearest step; beyond the range when the file needs more
        (the caller decides what to do then). */
    static double trimForLoudness (double measuredLufs, double targetLufs);

private:
    /** Calls work for every index below count, on up to the options' number of threads. */
    void forEachFile (size_t count, const std::function<void (size_t)>& work) const;

    /** One input's job; with a ceiling in dBTP, overshot tells whether the output stayed above it. */
    RenderResult runOne (const BytePath& input, std::optional<float> trim, std::optional<double> ceiling, bool* overshot);
    RenderResult renderToTarget (const BytePath& input, float trim, std::optional<double> ceiling, bool mayLower);

    /** The first pass of a target: every file measured at the other settings, trim 0 dB. */
    std::vector<RenderResult> measureAll() const;

    /** The second pass of a target: render (on the threads) each file that the first pass
        measured; a file that failed there keeps its error. */
    std::vector<RenderResult> renderMeasured (const std::vector<RenderResult>& measured,
                                              const std::function<RenderResult (size_t)>& render) const;

    std::vector<RenderResult> toTruePeak();
    std::vector<RenderResult> toLoudness();

    const RenderOptions& options;
    mutable std::mutex progressLock;
};
