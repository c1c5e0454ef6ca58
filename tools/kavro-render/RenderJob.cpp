// SPDX-License-Identifier: AGPL-3.0-or-later
#include "RenderJob.h"

#include "SampleConversion.h"

#include "dsp/TruePeakDetector.h"
#include "plugin/Identity.h"
#include "plugin/LevelText.h"
#include "plugin/OutsideFile.h"
#include "plugin/StateBlob.h"

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace
{
void setPlain (juce::RangedAudioParameter& param, float value)
{
    param.setValueNotifyingHost (param.convertTo0to1 (value));
}

juce::String quoted (const juce::File& f)
{
    return "'" + f.getFullPathName() + "'";
}

std::filesystem::path toPath (const juce::File& f)
{
    return std::filesystem::u8path (f.getFullPathName().toStdString());
}

/** The same file under any name: the same path once "." and ".." are resolved, or the same
    file on disk (through a symbolic link, or a hard link). */
bool isSameFile (const juce::File& a, const juce::File& b)
{
    if (a == juce::File() || b == juce::File())
        return false;

    std::error_code error;
    return a == b || (std::filesystem::equivalent (toPath (a), toPath (b), error) && ! error);
}

/** Why a new file cannot be put at this path, or nothing: whatever is there already must be
    a regular file (or a link to one), never a folder, device or pipe. */
juce::String whyNotReplaceable (const juce::File& f)
{
    std::error_code error;
    const auto status = std::filesystem::status (toPath (f), error);

    if (! std::filesystem::exists (status) || std::filesystem::is_regular_file (status))
        return {};

    return std::filesystem::is_directory (status) ? "it is a folder" : "it is not a regular file";
}
} // namespace

RenderJob::RenderJob (const RenderOptions& o, const juce::File& in, const juce::File& out, std::optional<float> trim)
    : options (o), input (in), output (out), trimOverride (trim)
{
    formats.registerBasicFormats();
    result.input = input;
    result.output = output;
    result.blockSize = options.blockSize;
}

RenderResult RenderJob::run()
{
    const auto fail = [this] (const juce::String& error)
    {
        result.error = error;
        return result;
    };

    for (const auto step : { &RenderJob::checkPaths, &RenderJob::openInput, &RenderJob::setUpProcessor, &RenderJob::chooseOutputFormat })
        if (auto error = (this->*step)(); error.isNotEmpty())
            return fail (error);

    std::optional<StagedFile> audio, state;

    if (output != juce::File())
        audio.emplace (output);

    if (auto error = render (audio ? &*audio : nullptr); error.isNotEmpty())
        return fail (error);

    if (truePeakCeiling)
    {
        const auto peak = audio ? measureFile (audio->getTemporaryFile()) : result.truePeakMax;

        if (decibels (peak) > *truePeakCeiling)
        {
            overshot = true;
            return fail (quoted (input) + " stays above " + formatNumber (*truePeakCeiling, 2) + " dBTP at a trim of "
                         + formatTrimDb (result.trimDb) + "; nothing was written");
        }
    }

    if (audio && options.saveState != juce::File())
        if (auto error = writeState (state.emplace (options.saveState)); error.isNotEmpty())
            return fail (error);

    // Every file of the run is complete; only now is anything replaced.
    if (audio && ! audio->commit())
        return fail ("cannot replace " + quoted (output));

    if (state && ! state->commit())
        return fail ("cannot replace state file " + quoted (options.saveState));

    return result;
}

juce::String RenderJob::checkPaths()
{
    if (! input.exists())
        return "cannot read " + quoted (input) + ": no such file";

    if (! OutsideFile::isRegularFile (input))
        return "cannot read " + quoted (input) + ": not a regular file";

    if (output == juce::File())
        return {};

    struct Named
    {
        juce::File file;
        juce::String what;
    };

    // Nothing is written over an input of the run: this file, the other files of the batch,
    // or the loaded state; the state may be saved over the one it was loaded from, though.
    std::vector<Named> inputs { { input, "the input" } };

    for (const auto& other : options.inputs)
        inputs.push_back ({ other, "an input of this run" });

    std::vector<Named> outputInputs (inputs);
    outputInputs.push_back ({ options.loadState, "the loaded state" });

    for (const auto& [target, sources] : { std::pair { Named { output, "the output" }, outputInputs },
                                           std::pair { Named { options.saveState, "the state file" }, inputs } })
    {
        if (target.file == juce::File())
            continue;

        for (const auto& source : sources)
            if (isSameFile (target.file, source.file))
                return target.what + " " + quoted (target.file) + " is " + source.what + "; kavro-render never writes over its input";

        if (const auto why = whyNotReplaceable (target.file); why.isNotEmpty())
            return "cannot write " + quoted (target.file) + ": " + why;
    }

    if (isSameFile (output, options.saveState))
        return "the output and the state file are the same file " + quoted (output);

    return {};
}

juce::String RenderJob::openInput()
{
    // Each format reads through a watched stream of its own, so that only the reads of the
    // format that takes the file count.
    for (auto* format : formats)
    {
        auto file = std::make_unique<juce::FileInputStream> (input);

        if (! file->openedOk())
            return "cannot read " + quoted (input);

        auto stream = std::make_unique<WatchedInputStream> (std::move (file));

        if (auto* r = format->createReaderFor (stream.get(), false))
        {
            watched = stream.release();
            reader.reset (r);
            checkLength = dynamic_cast<juce::WavAudioFormat*> (format) != nullptr
                          || dynamic_cast<juce::AiffAudioFormat*> (format) != nullptr;
            break;
        }
    }

    if (reader == nullptr)
        return "cannot read " + quoted (input) + ": not an audio file in a known format";

    // A header cut short reads as a file without samples.
    if (checkLength && watched->ranShort() && reader->lengthInSamples == 0)
        return quoted (input) + " is cut short inside its header; nothing was written";

    watched->forgetShortReads();
    numChannels = (int) reader->numChannels;
    result.format = reader->getFormatName();
    result.channels = numChannels;
    result.sampleRate = reader->sampleRate;
    result.bits = (int) reader->bitsPerSample;

    if (numChannels != 1 && numChannels != 2)
        return "KAVRO takes mono or stereo audio; '" + input.getFileName() + "' has " + juce::String (numChannels) + " channels";

    if (reader->sampleRate <= 0.0 || reader->lengthInSamples < 0)
        return "cannot read " + quoted (input) + ": no valid sample rate or length";

    result.frames = reader->lengthInSamples;
    return {};
}

juce::String RenderJob::setUpProcessor()
{
    // The plug-in, set up as a host would: layout, state, parameters, then prepareToPlay.
    const auto channelSet = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);

    if (! processor.setBusesLayout (layout))
        return "the plug-in refused a " + juce::String (numChannels) + "-channel layout";

    if (const auto& file = options.loadState; file != juce::File())
    {
        if (! OutsideFile::isRegularFile (file))
            return "cannot read state file " + quoted (file) + (file.exists() ? ": not a regular file" : "");

        const auto state = OutsideFile::read (file, StateBlob::maxBytes);

        if (! state)
            return "cannot read state file " + quoted (file) + ": unreadable, or larger than any saved state";

        const auto xml = StateBlob::parse (state->getData(), (int) state->getSize());

        if (xml == nullptr || ! xml->hasTagName (Identity::stateType))
            return quoted (file) + " is not a saved KAVRO state";

        processor.setStateInformation (state->getData(), (int) state->getSize());
    }

    if (const auto trim = trimOverride ? trimOverride : options.trim)
        setPlain (*processor.trimParam, *trim);
    if (options.invL)
        setPlain (*processor.invLParam, 1.0f);
    if (options.invR)
        setPlain (*processor.invRParam, 1.0f);
    if (options.mono)
        setPlain (*processor.monoParam, 1.0f);
    if (options.balance)
        setPlain (*processor.balanceParam, *options.balance);

    result.trimDb = processor.trimParam->get();
    result.invL = processor.invLParam->get();
    result.invR = processor.invRParam->get();
    result.mono = processor.monoParam->get();
    result.balance = processor.balanceParam->get();
    result.targetTruePeak = options.targetTruePeak;
    return {};
}

juce::String RenderJob::chooseOutputFormat()
{
    // The input's format and depth, or 32-bit float WAV on request.
    outputBits = (int) reader->bitsPerSample;

    if (options.floatOutput)
    {
        outputFormat = formats.findFormatForFileExtension ("wav");
        outputBits = 32;
    }
    else
    {
        for (auto* f : formats)
            if (f->getFormatName() == reader->getFormatName())
                outputFormat = f;
    }

    if (output != juce::File() && (outputFormat == nullptr || ! outputFormat->getPossibleBitDepths().contains (outputBits)))
        return "cannot write " + reader->getFormatName() + " at " + juce::String (outputBits) + " bits (try --float)";

    return {};
}

bool RenderJob::isNeutral() const
{
    return processor.trimParam->get() == 0.0f && ! processor.invLParam->get() && ! processor.invRParam->get()
           && ! processor.monoParam->get() && processor.balanceParam->get() == 0.0f;
}

juce::String RenderJob::render (StagedFile* audio)
{
    const auto writeError = "write error in " + quoted (output);
    std::unique_ptr<juce::OutputStream> stream;

    if (audio != nullptr && (stream = audio->createStream()) == nullptr)
        return "cannot write " + quoted (output);

    // Where the plug-in leaves every sample as it is, the output is the input file itself,
    // byte for byte: no conversion can change a sample (32-bit integers would not survive the
    // trip through float, and the framework writes 32-bit WAV only as float), and nothing
    // lossy is encoded again. The audio is still read, processed and metered.
    const bool copyInput = isNeutral() && ! options.floatOutput;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    outputIsFloat = options.floatOutput || reader->usesFloatingPointData;

    if (stream != nullptr && ! copyInput)
    {
        // On success the writer owns the stream; on failure it is still ours.
        writer.reset (outputFormat->createWriterFor (stream.get(), reader->sampleRate, (unsigned int) numChannels, outputBits, {}, 0));

        if (writer == nullptr)
            return "cannot write " + outputFormat->getFormatName() + " at " + juce::String (outputBits) + " bits";

        stream.release();
        outputIsFloat = writer->isFloatingPoint();
    }

    result.outputFormat = outputFormat != nullptr ? outputFormat->getFormatName() : result.format;
    result.outputBits = outputBits;
    result.outputIsFloat = outputIsFloat;

    const int block = options.blockSize;
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (reader->sampleRate, block);
    processor.prepareToPlay (reader->sampleRate, block);

    // Samples travel as the reader gives them: left-justified integers, or floats in the same
    // 32 bits.
    const bool floatIn = reader->usesFloatingPointData;
    std::vector<juce::int32> in ((size_t) (numChannels * block)), out ((size_t) (numChannels * block));
    std::vector<int*> inPointers;
    std::vector<const int*> outPointers;

    for (int c = 0; c < numChannels; ++c)
    {
        inPointers.push_back (in.data() + c * block);
        outPointers.push_back (out.data() + c * block);
    }

    outPointers.push_back (nullptr);
    juce::AudioBuffer<float> buffer (numChannels, block);
    juce::MidiBuffer midi;

    for (juce::int64 pos = 0; pos < reader->lengthInSamples; pos += block)
    {
        const int n = (int) juce::jmin ((juce::int64) block, reader->lengthInSamples - pos);

        if (! reader->read (inPointers.data(), numChannels, pos, n, false))
            return "read error in " + quoted (input);

        // The reader would make up the missing samples as silence.
        if (checkLength && watched->ranShort())
            return quoted (input) + " is cut short: its header promises " + juce::String (reader->lengthInSamples)
                   + " samples, the file holds fewer; nothing was written";

        buffer.setSize (numChannels, n, false, false, true);

        for (int c = 0; c < numChannels; ++c)
        {
            auto* samples = buffer.getWritePointer (c);

            if (floatIn)
                std::memcpy (samples, inPointers[(size_t) c], sizeof (float) * (size_t) n);
            else
                SampleConversion::toFloat (inPointers[(size_t) c], samples, n);
        }

        processor.processBlock (buffer, midi);

        for (int c = 0; c < numChannels; ++c)
            result.samplePeak[(size_t) c] = juce::jmax (result.samplePeak[(size_t) c], buffer.getMagnitude (c, 0, n));

        if (onProgress)
            onProgress ((double) (pos + n) / (double) reader->lengthInSamples);

        if (writer == nullptr)
            continue;

        if (outputIsFloat)
        {
            if (! writer->writeFromFloatArrays (buffer.getArrayOfReadPointers(), numChannels, n))
                return writeError;

            continue;
        }

        for (int c = 0; c < numChannels; ++c)
            SampleConversion::toInteger (buffer.getReadPointer (c), out.data() + c * block, n, outputBits);

        if (! writer->write (outPointers.data(), n))
            return writeError;
    }

    // The interpolation around the last samples needs the samples after them, and the file
    // ends in silence: play that silence through (none of it is written), so that every
    // sample's neighbourhood is measured, the last ones included.
    buffer.setSize (numChannels, TruePeakDetector::numTaps - 1);
    buffer.clear();
    processor.processBlock (buffer, midi);
    processor.releaseResources();

    // The samples themselves are points of the waveform too: a true peak is never below the
    // sample peak (the filter's middle tap is slightly below 1).
    for (int c = 0; c < numChannels; ++c)
        result.truePeak[(size_t) c] = juce::jmax (processor.editorPeak[c].load(), result.samplePeak[(size_t) c]);

    result.samplePeakMax = juce::jmax (result.samplePeak[0], result.samplePeak[1]);
    result.truePeakMax = juce::jmax (processor.maxPeak.load(), result.samplePeakMax);

    if (audio == nullptr)
        return {};

    // Copying the input: no writer took the stream.
    if (copyInput)
    {
        juce::FileInputStream source (input);

        if (! source.openedOk() || stream->writeFromInputStream (source, -1) != source.getTotalLength())
            return writeError;

        stream.reset();
    }

    // Destroying the writer finishes the file (not every format supports flush()); the
    // header written then is checked too.
    writer.reset();
    return audio->isComplete() ? juce::String() : writeError;
}

juce::String RenderJob::writeState (StagedFile& state)
{
    const auto error = "cannot write state file " + quoted (options.saveState);
    juce::MemoryBlock data;
    processor.getStateInformation (data);

    auto stream = state.createStream();

    if (stream == nullptr || ! stream->write (data.getData(), data.getSize()))
        return error;

    stream.reset();
    return state.isComplete() ? juce::String() : error;
}

float RenderJob::measureFile (const juce::File& file)
{
    // Through the framework's own reader and conversion, as another program would read it.
    std::unique_ptr<juce::AudioFormatReader> written (formats.createReaderFor (file));

    if (written == nullptr)
        return std::numeric_limits<float>::infinity();

    const int channels = juce::jmin (2, (int) written->numChannels);
    std::array<TruePeakDetector, 2> detectors;
    juce::AudioBuffer<float> buffer (channels, 65536);
    float peak = 0.0f;

    for (juce::int64 pos = 0; pos < written->lengthInSamples; pos += buffer.getNumSamples())
    {
        const int n = (int) juce::jmin ((juce::int64) buffer.getNumSamples(), written->lengthInSamples - pos);
        written->read (&buffer, 0, n, pos, true, channels > 1);

        for (int c = 0; c < channels; ++c)
            peak = juce::jmax (peak, detectors[(size_t) c].measure (buffer.getReadPointer (c), n), buffer.getMagnitude (c, 0, n));
    }

    // The silence after the end, as in render().
    const std::array<float, TruePeakDetector::numTaps - 1> silence {};

    for (int c = 0; c < channels; ++c)
        peak = juce::jmax (peak, detectors[(size_t) c].measure (silence.data(), (int) silence.size()));

    return peak;
}
