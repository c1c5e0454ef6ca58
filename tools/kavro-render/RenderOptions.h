// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** What kavro-render was asked to do, parsed and checked from its command line. */
struct RenderOptions
{
    juce::Array<juce::File> inputs;
    juce::File output;      // one input: -o, or the second name of the short form
    juce::File outDir;      // any number of inputs: outputs named after them in this folder
    juce::String suffix;    // added to each output's name in outDir
    std::optional<float> trim, balance;
    std::optional<bool> invL, invR, mono;
    std::optional<double> targetTruePeak; // dBTP
    bool sameGain = false;
    bool analyzeOnly = false;
    bool json = false;
    int blockSize = 512;
    bool floatOutput = false;
    juce::File loadState, saveState;
    bool showHelp = false;

    static constexpr int maxBlockSize = 65536;

    /** The lowest and highest --target-tp accepted, in dBTP. */
    static constexpr double lowestTarget = -60.0, highestTarget = 0.0;

    /** Parses the arguments after the program name; on failure, error holds a one-line
        message and the result is empty. */
    static std::optional<RenderOptions> parse (const juce::StringArray& args, juce::String& error);

    /** Where the output of an input goes: the one output, or the input's name (without its
        extension), the suffix and the extension (.wav for --float) in outDir. Nothing when
        only analysing. */
    juce::File outputFor (const juce::File& input) const;

    static juce::String usage();
};
