// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "BytePath.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

/** What kavro-render was asked to do, parsed and checked from its command line. */
struct RenderOptions
{
    std::vector<BytePath> inputs;
    BytePath output; // one input: -o, or the second name of the short form
    BytePath outDir; // any number of inputs: outputs named after them in this folder
    std::string suffix; // added to each output's name in outDir
    std::optional<float> trim, balance;
    std::optional<bool> invL, invR, mono;
    std::optional<double> targetTruePeak; // dBTP
    std::optional<double> targetLoudness; // LUFS, integrated
    std::optional<double> maxTruePeak; // dBTP: the ceiling that goes with targetLoudness
    bool sameGain = false;
    bool analyzeOnly = false;
    bool json = false;
    int blockSize = 512;
    int jobs = 0; // files rendered at once; 0: one for each processor core
    bool floatOutput = false;
    bool dither = false;
    BytePath loadState, saveState;
    bool showHelp = false;

    static constexpr int maxBlockSize = 65536;
    static constexpr int maxJobs = 256;

    /** The files to render at once: as asked, or one for each processor core. */
    int jobsToRun() const;

    /** The lowest and highest --target-tp and --max-tp accepted, in dBTP. */
    static constexpr double lowestTarget = -60.0, highestTarget = 0.0;

    /** The lowest and highest --target-lufs accepted, in LUFS. */
    static constexpr double lowestLoudness = -70.0, highestLoudness = 0.0;

    /** Parses the arguments after the program name, as the bytes they are (file names need
        not be UTF-8); on failure, error holds a one-line message and the result is empty. */
    static std::optional<RenderOptions> parse (const std::vector<std::string>& args, juce::String& error);

    /** Where the output of an input goes: the one output, or the input's name (without its
        extension), the suffix and the extension (.wav for --float) in outDir. Nothing when
        only analysing. */
    BytePath outputFor (const BytePath& input) const;

    static juce::String usage();
};
