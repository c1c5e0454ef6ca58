// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "BytePath.h"
#include "OutputMeter.h"
#include "RenderOptions.h"
#include "RenderResult.h"
#include "SoundFileReader.h"
#include "SoundFileWriter.h"

#include "plugin/KavroAudioProcessor.h"
#include "plugin/StagedFile.h"

#include <functional>
#include <memory>
#include <optional>

/** Hosts the real processor offline: reads the input in large pieces, processes and meters
    it in host-sized blocks, writes the output through a temporary file, and reports what it
    measured.

    Nothing the user already has is put at risk: the output may not be the input, a folder
    or anything but a regular file, and no file is replaced unless every file of the run
    was written completely.
*/
class RenderJob
{
public:
    /** One input's run with the given options. output: where to write, or none to measure
        only. trim, if given, replaces the options' and the loaded state's. */
    RenderJob (const RenderOptions& options, const BytePath& input, const BytePath& output, std::optional<float> trim = {});

    /** Called after each piece with the share of the file done, 0 to 1. */
    std::function<void (double)> onProgress;

    /** If set, the output is measured again as written and not put in place if its true
        peak is above this, in dBTP; overshot then says so. Measuring only, the processed
        audio is checked. With a loudness target the written file is measured again too,
        and its loudness is what the result gives. */
    std::optional<double> truePeakCeiling;
    bool overshot = false;

    /** Runs the job: the result holds what was measured, or a one-line error. */
    RenderResult run();

    /** Frames read from the file at a time: large reads and writes, whatever the block. */
    static constexpr int framesPerRead = 65536;

private:
    juce::String openInput();
    juce::String checkPaths();
    juce::String setUpProcessor();
    juce::String chooseOutputFormat();
    juce::String openWriter (StagedFile& audio, std::unique_ptr<SoundFileWriter>& writer);
    juce::String render (StagedFile* audio); // null: measure only
    juce::String play (OutputMeter& meter, SoundFileWriter* writer); // writer null: measure only
    /** Runs the plug-in over one piece of the file, in place, in host-sized blocks. */
    void process (std::vector<float>& piece, int frames, juce::MidiBuffer& midi);
    /** Why the file ended early: only framesRead of the frames its header promised. */
    juce::String cutShort (juce::int64 framesRead) const;
    juce::String copyInput (StagedFile& audio);
    juce::String writeState (StagedFile& state);
    /** Measures the file as written, read back from the disk, into measured; false if it
        cannot be read whole. */
    bool measureFile (const StagedFile& file, RenderResult& measured);

    /** Whether the plug-in leaves every sample as it is. */
    bool isNeutral() const;

    const RenderOptions& options;
    const BytePath input, output;
    const std::optional<float> trimOverride;
    RenderResult result;
    KavroAudioProcessor processor;

    std::unique_ptr<SoundFileReader> reader;
    int numChannels = 0;
    int outputFormat = 0; // libsndfile's format code
};
