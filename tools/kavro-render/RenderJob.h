// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** Hosts the real processor offline: reads the input in host-sized blocks, processes and
    meters it, writes the output through a temporary file, and reports what it measured. */
class RenderJob
{
public:
    explicit RenderJob (const RenderOptions& options);

    /** Runs the job; returns an empty string on success or a one-line error. The report
        (settings and true peaks) is appended to out. */
    juce::String run (juce::String& out);

private:
    const RenderOptions& options;
    juce::AudioFormatManager formats;
};
