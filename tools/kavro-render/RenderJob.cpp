// SPDX-License-Identifier: AGPL-3.0-or-later
#include "RenderJob.h"

#include "plugin/Identity.h"
#include "plugin/KavroAudioProcessor.h"
#include "plugin/LevelText.h"
#include "plugin/StateBlob.h"

namespace
{
const juce::String dot { juce::CharPointer_UTF8 (" \xc2\xb7 ") };

void setPlain (juce::RangedAudioParameter& param, float value)
{
    param.setValueNotifyingHost (param.convertTo0to1 (value));
}

juce::String onOff (bool on, const char* whenOn, const char* whenOff)
{
    return on ? whenOn : whenOff;
}

/** Writes bytes to a file through a temporary sibling, renamed only when complete. */
bool replaceFileWith (const juce::File& target, const juce::MemoryBlock& data)
{
    juce::TemporaryFile temp (target);

    if (! temp.getFile().replaceWithData (data.getData(), data.getSize()))
        return false;

    return temp.overwriteTargetFileWithTemporary();
}
} // namespace

RenderJob::RenderJob (const RenderOptions& o) : options (o)
{
    formats.registerBasicFormats();
}

juce::String RenderJob::run (juce::String& out)
{
    const auto& in = options.input;

    if (! in.existsAsFile())
        return "cannot read '" + in.getFullPathName() + "': no such file";

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (in));

    if (reader == nullptr)
        return "cannot read '" + in.getFullPathName() + "': not an audio file in a known format";

    const int numChannels = (int) reader->numChannels;

    if (numChannels != 1 && numChannels != 2)
        return "KAVRO takes mono or stereo audio; '" + in.getFileName() + "' has " + juce::String (numChannels) + " channels";

    if (reader->sampleRate <= 0.0 || reader->lengthInSamples < 0)
        return "cannot read '" + in.getFullPathName() + "': no valid sample rate or length";

    // The plug-in, set up as a host would: layout, state, parameters, then prepareToPlay.
    KavroAudioProcessor processor;
    const auto channelSet = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);

    if (! processor.setBusesLayout (layout))
        return "the plug-in refused a " + juce::String (numChannels) + "-channel layout";

    if (options.loadState != juce::File())
    {
        juce::MemoryBlock state;

        if (! options.loadState.loadFileAsData (state))
            return "cannot read state file '" + options.loadState.getFullPathName() + "'";

        const auto xml = StateBlob::parse (state.getData(), (int) state.getSize());

        if (xml == nullptr || ! xml->hasTagName (Identity::stateType))
            return "'" + options.loadState.getFullPathName() + "' is not a saved KAVRO state";

        processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    if (options.trim) setPlain (*processor.trimParam, *options.trim);
    if (options.invL) setPlain (*processor.invLParam, 1.0f);
    if (options.invR) setPlain (*processor.invRParam, 1.0f);
    if (options.mono) setPlain (*processor.monoParam, 1.0f);
    if (options.balance) setPlain (*processor.balanceParam, *options.balance);

    // The output: the input's format and depth, or 32-bit float WAV on request.
    juce::AudioFormat* format = nullptr;
    int bitDepth = (int) reader->bitsPerSample;

    if (options.floatOutput)
    {
        format = formats.findFormatForFileExtension ("wav");
        bitDepth = 32;
    }
    else
    {
        for (auto* f : formats)
            if (f->getFormatName() == reader->getFormatName())
                format = f;
    }

    if (format == nullptr || ! format->getPossibleBitDepths().contains (bitDepth))
        return "cannot write " + reader->getFormatName() + " at " + juce::String (bitDepth) + " bits (try --float)";

    juce::TemporaryFile temp (options.output);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = temp.getFile().createOutputStream();

        if (stream == nullptr)
            return "cannot write '" + options.output.getFullPathName() + "'";

        // On success the writer owns the stream; on failure it is still ours.
        writer.reset (format->createWriterFor (stream.get(), reader->sampleRate, (unsigned int) numChannels, bitDepth, {}, 0));

        if (writer != nullptr)
            stream.release();
        else
            return "cannot write " + format->getFormatName() + " at " + juce::String (bitDepth) + " bits";
    }

    const int block = options.blockSize;
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (reader->sampleRate, block);
    processor.prepareToPlay (reader->sampleRate, block);

    juce::AudioBuffer<float> buffer (numChannels, block);
    juce::MidiBuffer midi;

    for (juce::int64 pos = 0; pos < reader->lengthInSamples; pos += block)
    {
        const int n = (int) juce::jmin ((juce::int64) block, reader->lengthInSamples - pos);
        buffer.setSize (numChannels, n, false, false, true);

        if (! reader->read (&buffer, 0, n, pos, true, numChannels > 1))
            return "read error in '" + in.getFullPathName() + "'";

        processor.processBlock (buffer, midi);

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
            return "write error in '" + options.output.getFullPathName() + "'";
    }

    processor.releaseResources();

    // Destroying the writer finishes the file (not every format supports flush()).
    writer.reset();

    if (temp.getFile().getSize() == 0)
        return "write error in '" + options.output.getFullPathName() + "'";

    if (! temp.overwriteTargetFileWithTemporary())
        return "cannot replace '" + options.output.getFullPathName() + "'";

    if (options.saveState != juce::File())
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);

        if (! replaceFileWith (options.saveState, state))
            return "cannot write state file '" + options.saveState.getFullPathName() + "'";
    }

    // The report, in the plug-in's own level texts.
    const auto channels = numChannels == 1 ? juce::String ("mono") : juce::String ("stereo");
    out << Identity::name << " " << Identity::version << dot << "kavro-render\n";
    out << "input:    " << in.getFileName() << " (" << reader->getFormatName() << ", " << channels << ", "
        << juce::String (reader->sampleRate, 0) << " Hz, " << (int) reader->bitsPerSample << "-bit, "
        << juce::String (reader->lengthInSamples) << " samples)\n";
    out << "settings: trim " << formatTrimDb (processor.trimParam->get()) << dot << "polarity L "
        << onOff (processor.invLParam->get(), "inverted", "normal") << dot << "polarity R "
        << onOff (processor.invRParam->get(), "inverted", "normal") << dot << "mono "
        << onOff (processor.monoParam->get(), "on", "off") << dot << "balance "
        << formatNumber (processor.balanceParam->get(), 0) << dot << "block " << block << "\n";
    out << "output:   " << options.output.getFileName() << " (" << format->getFormatName() << ", " << bitDepth
        << "-bit" << (options.floatOutput ? " float" : "") << ")\n";

    const char* labels[] = { "true peak L:   ", "true peak R:   " };

    for (int c = 0; c < numChannels; ++c)
        out << (numChannels == 1 ? "true peak:     " : labels[c]) << formatPeakDb (processor.editorPeak[c].load()) << " dBTP\n";

    out << "true peak max: " << formatPeakDb (processor.maxPeak.load()) << " dBTP\n";
    return {};
}
