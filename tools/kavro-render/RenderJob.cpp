// SPDX-License-Identifier: AGPL-3.0-or-later
#include "RenderJob.h"

#include "OutputMeter.h"
#include "SoundFileWriter.h"

#include "plugin/Identity.h"
#include "plugin/LevelText.h"
#include "plugin/OutsideFile.h"
#include "plugin/StateBlob.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <future>
#include <limits>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
void setPlain (juce::RangedAudioParameter& param, float value)
{
    param.setValueNotifyingHost (param.convertTo0to1 (value));
}

juce::String quoted (const BytePath& f)
{
    return "'" + f.text() + "'";
}

/** Why a new file cannot be put at this name, or nothing: its folder must exist, and
    whatever is there already must be a regular file (or a link to one), never a folder,
    device or pipe. */
juce::String whyNotReplaceable (const BytePath& f)
{
    const auto where = f.resolved();

    if (! where)
        return "no such folder";

    struct stat s
    {
    };

    if (stat (where->c_str(), &s) != 0)
        return errno == ENOENT ? juce::String() : juce::String ("it cannot be examined");

    if (S_ISREG (s.st_mode))
        return {};

    return S_ISDIR (s.st_mode) ? "it is a folder" : "it is not a regular file";
}

/** Outputs and state files are made as any new file, 0666 less the umask. */
constexpr StagedFile::Temporary renderTemporary { ".kavro-", "", 0666 };

/** Stages a file to take the place of target. */
StagedFile& stage (std::optional<StagedFile>& staged, const BytePath& target)
{
    return staged.emplace (target.folder(), target.fileName(), renderTemporary);
}

/** The same for every file and run, so that a render can be repeated bit for bit. */
constexpr std::uint64_t ditherSeed = 0x4b4156524f2d5450ull;

/** Every channel of a piece of audio, from a given frame on. */
std::array<float*, 2> from (std::vector<float>& samples, int channels, int frame)
{
    std::array<float*, 2> pointers {};

    for (int c = 0; c < channels; ++c)
        pointers[(size_t) c] = samples.data() + (size_t) c * (size_t) RenderJob::framesPerRead + (size_t) frame;

    return pointers;
}
} // namespace

RenderJob::RenderJob (const RenderOptions& o, const BytePath& in, const BytePath& out, std::optional<float> trim)
    : options (o), input (in), output (out), trimOverride (trim)
{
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

    for (const auto step : { &RenderJob::openInput, &RenderJob::checkPaths, &RenderJob::setUpProcessor, &RenderJob::chooseOutputFormat })
        if (auto error = (this->*step)(); error.isNotEmpty())
            return fail (error);

    std::optional<StagedFile> audio, state;

    if (! output.isEmpty())
        if (! stage (audio, output).isOpen())
            return fail ("cannot write " + quoted (output) + ": " + audio->whyNotOpen());

    if (auto error = render (audio ? &*audio : nullptr); error.isNotEmpty())
        return fail (error);

    // With a target, what counts is the file as written (encoded, perhaps lossily): its
    // loudness is what the report gives, and its true peak must stay under the ceiling.
    float peak = result.truePeakMax;

    if (audio && (truePeakCeiling || options.targetLoudness))
    {
        RenderResult written;
        peak = measureFile (*audio, written) ? written.truePeakMax : std::numeric_limits<float>::infinity();

        if (options.targetLoudness)
        {
            result.integratedLoudness = written.integratedLoudness;
            result.loudnessRange = written.loudnessRange;
            result.maxMomentaryLoudness = written.maxMomentaryLoudness;
            result.maxShortTermLoudness = written.maxShortTermLoudness;
        }
    }

    if (truePeakCeiling)
    {
        if (decibels (peak) > *truePeakCeiling)
        {
            overshot = true;
            return fail (quoted (input) + " stays above " + formatNumber (*truePeakCeiling, 2) + " dBTP at a trim of "
                         + formatTrimDb (result.trimDb) + "; nothing was written");
        }
    }

    if (audio && ! options.saveState.isEmpty())
        if (auto error = writeState (stage (state, options.saveState)); error.isNotEmpty())
            return fail (error);

    // Every file of the run is complete; only now is anything replaced.
    if (audio && ! audio->commit())
        return fail ("cannot replace " + quoted (output));

    if (state && ! state->commit())
        return fail ("cannot replace state file " + quoted (options.saveState));

    return result;
}

juce::String RenderJob::openInput()
{
    juce::String why;
    reader = SoundFileReader::open (input, why);

    if (reader == nullptr)
        return "cannot read " + quoted (input) + ": " + why;

    numChannels = reader->getChannels();
    result.format = reader->getFormatName();
    result.channels = numChannels;
    result.sampleRate = reader->getSampleRate();
    result.bits = reader->getBits();
    result.isFloat = reader->isFloat();
    result.frames = reader->getFrames();

    if (const auto promised = reader->getPromisedFrames())
        return quoted (input) + " is cut short: its header promises "
               + (*promised > 0 ? juce::String (*promised) + " samples" : juce::String ("more sound data"))
               + ", the file holds " + juce::String (reader->getFrames()) + "; nothing was written";

    if (numChannels != 1 && numChannels != 2)
        return "KAVRO takes mono or stereo audio; '" + input.fileNameText() + "' has " + juce::String (numChannels) + " channels";

    return {};
}

juce::String RenderJob::checkPaths()
{
    if (output.isEmpty())
        return {};

    struct Named
    {
        BytePath file;
        juce::String what;
    };

    // Nothing is written over an input of the run: this file, the other files of the batch,
    // or the loaded state; the state may be saved over the one it was loaded from, though.
    // Names are compared where the system puts them, existing or not.
    std::vector<Named> inputs { { input, "the input" } };

    for (const auto& other : options.inputs)
        inputs.push_back ({ other, "an input of this run" });

    std::vector<Named> outputInputs (inputs);
    outputInputs.push_back ({ options.loadState, "the loaded state" });

    for (const auto& [target, sources] : { std::pair { Named { output, "the output" }, outputInputs },
                                           std::pair { Named { options.saveState, "the state file" }, inputs } })
    {
        if (target.file.isEmpty())
            continue;

        for (const auto& source : sources)
            if (BytePath::sameFile (target.file, source.file))
                return target.what + " " + quoted (target.file) + " is " + source.what + "; kavro-render never writes over its input";

        if (const auto why = whyNotReplaceable (target.file); why.isNotEmpty())
            return (target.file == output ? "cannot write " : "cannot write state file ") + quoted (target.file) + ": " + why;
    }

    if (BytePath::sameFile (output, options.saveState))
        return "the output and the state file are the same file " + quoted (output);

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

    if (const auto& file = options.loadState; ! file.isEmpty())
    {
        struct stat s
        {
        };

        if (stat (file.c_str(), &s) != 0)
            return "cannot read state file " + quoted (file);

        if (! S_ISREG (s.st_mode))
            return "cannot read state file " + quoted (file) + ": not a regular file";

        const auto state = OutsideFile::read (file.c_str(), StateBlob::maxBytes);

        if (! state)
            return "cannot read state file " + quoted (file) + ": unreadable, or larger than any saved state";

        const auto xml = StateBlob::parse (state->getData(), (int) state->getSize());

        if (xml == nullptr || ! xml->hasTagName (Identity::stateType))
            return quoted (file) + " is not a saved KAVRO state";

        processor.setStateInformation (state->getData(), (int) state->getSize());
    }

    if (const auto trim = trimOverride ? trimOverride : options.trim)
        setPlain (processor.trimParam, *trim);
    if (options.invL)
        setPlain (processor.invLParam, 1.0f);
    if (options.invR)
        setPlain (processor.invRParam, 1.0f);
    if (options.mono)
        setPlain (processor.monoParam, 1.0f);
    if (options.balance)
        setPlain (processor.balanceParam, *options.balance);

    result.trimDb = processor.trimParam.get();
    result.invL = processor.invLParam.get();
    result.invR = processor.invRParam.get();
    result.mono = processor.monoParam.get();
    result.balance = processor.balanceParam.get();
    result.targetTruePeak = options.targetTruePeak;
    result.targetLoudness = options.targetLoudness;
    result.maxTruePeak = options.maxTruePeak;
    return {};
}

juce::String RenderJob::chooseOutputFormat()
{
    // The input's format, encoding and depth, or 32-bit float WAV on request.
    outputFormat = options.floatOutput ? (SF_FORMAT_WAV | SF_FORMAT_FLOAT) : reader->getFormat();
    result.outputFormat = SoundFileReader::formatName (outputFormat);
    result.outputBits = SoundFileReader::bitsOf (outputFormat, result.outputIsFloat);
    return {};
}

bool RenderJob::isNeutral() const
{
    return processor.trimParam.get() == 0.0f && ! processor.invLParam.get() && ! processor.invRParam.get()
           && ! processor.monoParam.get() && processor.balanceParam.get() == 0.0f;
}

juce::String RenderJob::openWriter (StagedFile& audio, std::unique_ptr<SoundFileWriter>& writer)
{
    juce::String why;
    writer = SoundFileWriter::create (audio.getDescriptor(), outputFormat, numChannels, reader->getSampleRate(), why);

    if (writer == nullptr)
        return why + " at " + juce::String (reader->getSampleRate(), 0) + " Hz for " + quoted (output) + " (try --float)";

    // A change of gain puts samples between the steps; polarity alone does not.
    if (options.dither && (processor.trimParam.get() != 0.0f || processor.balanceParam.get() != 0.0f || processor.monoParam.get()))
        writer->enableDither (ditherSeed);

    result.dithered = writer->dithers();
    return {};
}

juce::String RenderJob::render (StagedFile* audio)
{
    // Where the plug-in leaves every sample as it is, the output is the input file itself,
    // byte for byte: no conversion can change a sample (32-bit integers would not survive the
    // trip through float), and nothing lossy is encoded again. The audio is still read,
    // processed and metered.
    const bool copying = audio != nullptr && isNeutral() && ! options.floatOutput;
    std::unique_ptr<SoundFileWriter> writer;

    if (audio != nullptr && ! copying)
        if (auto error = openWriter (*audio, writer); error.isNotEmpty())
            return error;

    const auto rate = reader->getSampleRate();
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, options.blockSize);
    processor.prepareToPlay (rate, options.blockSize);

    // The plug-in's own meter would run on this thread; the same detector runs beside it
    // instead, over the same output, with the loudness meter.
    processor.setOutputMetering (false);
    OutputMeter meter (rate, numChannels);
    auto error = play (meter, writer.get());
    processor.releaseResources();

    if (error.isNotEmpty())
        return error;

    meter.finish (result);

    if (audio == nullptr)
        return {};

    if (copying)
        return copyInput (*audio);

    // Closing writes the header, last; the file on disk must then hold all that was written.
    struct stat onDisk
    {
    };
    const bool closed = writer->close();
    return closed && fstat (audio->getDescriptor(), &onDisk) == 0 && audio->isComplete (onDisk.st_size)
               ? juce::String()
               : "write error in " + quoted (output);
}

juce::String RenderJob::play (OutputMeter& meter, SoundFileWriter* writer)
{
    // One piece of the file at a time, channel after channel; the plug-in takes it in blocks.
    // While the next pieces are read and processed here, each piece is measured on one thread
    // and encoded and written on another, in order: each task waits for the one before it.
    // A few pieces may be in flight, so that the stages even out over time.
    constexpr size_t inFlight = 4;
    std::array<std::vector<float>, inFlight> pieces;

    for (auto& p : pieces)
        p.resize ((size_t) (numChannels * framesPerRead));

    // Each waits for its task when it goes, before the pieces do.
    std::array<std::shared_future<void>, inFlight> measured;
    std::array<std::shared_future<bool>, inFlight> written;
    const auto writeError = "write error in " + quoted (output);
    const auto frames = reader->getFrames();
    juce::MidiBuffer midi;
    juce::int64 done = 0;

    for (size_t turn = 0; done < frames; ++turn)
    {
        const auto slot = turn % inFlight;

        // The piece that held this buffer is done with on both threads.
        if (measured[slot].valid())
            measured[slot].wait();

        if (written[slot].valid() && ! written[slot].get())
            return writeError;

        const auto channels = from (pieces[slot], numChannels, 0);
        const int wanted = (int) juce::jmin ((juce::int64) framesPerRead, frames - done);
        const int got = reader->read (channels.data(), wanted);

        if (got < wanted)
            return cutShort (done + got);

        process (pieces[slot], got, midi);

        const auto previous = (turn + inFlight - 1) % inFlight;
        measured[slot] = std::async (std::launch::async, [&meter, channels, got, before = measured[previous]]
                                     {
                                         if (before.valid())
                                             before.wait();

                                         meter.measure (channels.data(), got); })
                             .share();

        if (writer != nullptr)
            written[slot] = std::async (std::launch::async, [writer, channels, got, before = written[previous]]
                                        { return (! before.valid() || before.get()) && writer->write (channels.data(), got); })
                                .share();

        done += got;

        if (onProgress)
            onProgress ((double) done / (double) frames);
    }

    for (size_t i = 0; i < inFlight; ++i)
    {
        if (measured[i].valid())
            measured[i].wait();

        if (written[i].valid() && ! written[i].get())
            return writeError;
    }

    return {};
}

void RenderJob::process (std::vector<float>& piece, int frames, juce::MidiBuffer& midi)
{
    for (int start = 0; start < frames; start += options.blockSize)
    {
        juce::AudioBuffer<float> buffer (from (piece, numChannels, start).data(), numChannels, juce::jmin (options.blockSize, frames - start));
        processor.processBlock (buffer, midi);
    }
}

juce::String RenderJob::cutShort (juce::int64 framesRead) const
{
    // The header promised more than the stream holds, or the decoder cannot go on.
    const auto why = reader->whyStopped();
    return quoted (input) + " is cut short: its header promises " + juce::String (reader->getFrames()) + " samples, "
           + juce::String (framesRead) + " could be read" + (why.isNotEmpty() ? " (" + why + ")" : juce::String())
           + "; nothing was written";
}

juce::String RenderJob::copyInput (StagedFile& audio)
{
    // The very bytes that were read and measured, through the same descriptor.
    std::vector<char> bytes (1 << 20);
    juce::int64 copied = 0;

    for (;;)
    {
        const auto n = pread (reader->getDescriptor(), bytes.data(), bytes.size(), (off_t) copied);

        if (n < 0 && errno == EINTR)
            continue;

        if (n < 0)
            return "read error in " + quoted (input) + "; nothing was written";

        if (n == 0)
            break;

        if (! audio.append (bytes.data(), (size_t) n))
            return "write error in " + quoted (output);

        copied += n;
    }

    return audio.isComplete (copied) ? juce::String() : "write error in " + quoted (output);
}

juce::String RenderJob::writeState (StagedFile& state)
{
    const auto error = "cannot write state file " + quoted (options.saveState);

    if (! state.isOpen())
        return error + ": " + state.whyNotOpen();

    juce::MemoryBlock data;
    processor.getStateInformation (data);
    return state.append (data.getData(), data.getSize()) && state.isComplete ((juce::int64) data.getSize()) ? juce::String() : error;
}

bool RenderJob::measureFile (const StagedFile& file, RenderResult& measured)
{
    // Read back from the disk as another program would read it.
    juce::String why;
    const auto written = SoundFileReader::open (dup (file.getDescriptor()), why);

    if (written == nullptr || written->getChannels() != numChannels)
        return false;

    OutputMeter meter (written->getSampleRate(), numChannels);
    std::vector<float> samples ((size_t) (numChannels * framesPerRead));

    for (;;)
    {
        const int n = written->read (from (samples, numChannels, 0).data(), framesPerRead);

        if (n == 0 && written->whyStopped().isNotEmpty())
            return false;

        if (n == 0)
            break;

        meter.measure (from (samples, numChannels, 0).data(), n);
    }

    meter.finish (measured);
    return true;
}
