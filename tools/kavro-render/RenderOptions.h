// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** What kavro-render was asked to do, parsed and checked from its command line. */
struct RenderOptions
{
    juce::File input, output;
    std::optional<float> trim, balance;
    std::optional<bool> invL, invR, mono;
    int blockSize = 512;
    bool floatOutput = false;
    juce::File loadState, saveState;
    bool showHelp = false;

    static constexpr int maxBlockSize = 65536;

    /** Parses the arguments after the program name; on failure, error holds a one-line
        message and the result is empty. */
    static std::optional<RenderOptions> parse (const juce::StringArray& args, juce::String& error);

    static juce::String usage();
};
