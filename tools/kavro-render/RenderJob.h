// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "RenderOptions.h"
#include "RenderResult.h"
#include "StagedFile.h"
#include "WatchedInputStream.h"

#include "plugin/KavroAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <optional>

/** Hosts the real processor offline: reads the input in host-sized blocks, processes and
    meters it, writes the output through a temporary file, and reports what it measured.

    Nothing the user already has is put at risk: the output may not be the input, a folder
    or anything but a regular file, and no file is replaced unless every file of the run
    was written completely.
*/
class RenderJob
{
public:
    /** One input's run with the given options. output: where to write, or none to measure
        only. trim, if given, replaces the options' and the loaded state's. */
    RenderJob (const RenderOptions& options, const juce::File& input, const juce::File& output, std::optional<float> trim = {});

    /** Called after each block with the share of the file done, 0 to 1. */
    std::function<void (double)> onProgress;

    /** If set, the output is measured again as written (through the framework's reader, as
        another program would read it) and not put in place if its true peak is above this,
        in dBTP; overshot then says so. Measuring only, the processed audio is checked. */
    std::optional<double> truePeakCeiling;
    bool overshot = false;

    /** Runs the job: the result holds what was measured, or a one-line error. */
    RenderResult run();

private:
    juce::String checkPaths();
    juce::String openInput();
    juce::String setUpProcessor();
    juce::String chooseOutputFormat();
    juce::String render (StagedFile* audio); // null: measure only
    juce::String writeState (StagedFile& state);
    float measureFile (const juce::File& file);

    /** Whether the plug-in leaves every sample as it is. */
    bool isNeutral() const;

    const RenderOptions& options;
    const juce::File input, output;
    const std::optional<float> trimOverride;
    RenderResult result;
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
