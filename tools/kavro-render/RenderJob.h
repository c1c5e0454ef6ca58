// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "RenderOptions.h"
#include "StagedFile.h"
#include "WatchedInputStream.h"

#include "plugin/KavroAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** Hosts the real processor offline: reads the input in host-sized blocks, processes and
    meters it, writes the output through a temporary file, and reports what it measured.

    Nothing the user already has is put at risk: the output may not be the input, a folder
    or anything but a regular file, and no file is replaced unless every file of the run
    was written completely.
*/
class RenderJob
{
public:
    explicit RenderJob (const RenderOptions& options);

    /** Runs the job; returns an empty string on success or a one-line error. The report
        (settings and true peaks) is appended to out. */
    juce::String run (juce::String& out);

private:
    juce::String checkPaths();
    juce::String openInput();
    juce::String setUpProcessor();
    juce::String chooseOutputFormat();
    juce::String render (StagedFile& audio);
    juce::String writeState (StagedFile& state);
    void writeReport (juce::String& out) const;

    /** Whether the plug-in leaves every sample as it is. */
    bool isNeutral() const;

    const RenderOptions& options;
    juce::AudioFormatManager formats;
    KavroAudioProcessor processor;

    std::unique_ptr<juce::AudioFormatReader> reader;
    WatchedInputStream* watched = nullptr; // owned by the reader
    bool checkLength = false; // the format reads exactly what its header promises
    int numChannels = 0;

    juce::AudioFormat* outputFormat = nullptr;
    int outputBits = 0;
    bool outputIsFloat = false;
};
