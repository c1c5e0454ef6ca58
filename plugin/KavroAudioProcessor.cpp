// SPDX-License-Identifier: AGPL-3.0-or-later
#include "KavroAudioProcessor.h"

#include "Identity.h"

#include "editor/KavroEditor.h"
#include "embed/KavroEmbedImpl.h"

KavroAudioProcessor::KavroAudioProcessor()
    : KavroAudioProcessor (juce::AudioProcessorValueTreeState::ParameterLayout {})
{
}

KavroAudioProcessor::KavroAudioProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , ParameterReferences (layout)
    , parameters (*this, nullptr, juce::Identifier { Identity::stateType }, std::move (layout))
    , session (parameters, uiW, uiH)
{
    embed = std::make_unique<KavroEmbed> (*this);
}

KavroAudioProcessor::~KavroAudioProcessor()
{
    embed.reset();
}

const juce::String KavroAudioProcessor::getName() const { return Identity::name; }

void KavroAudioProcessor::prepareToPlay (double sampleRate, int)
{
    syncGainStage();
    gain.prepare (sampleRate, getTotalNumInputChannels());
    snapOnNextBlock = true;

    for (auto& detector : detectors)
        detector.reset();
}

void KavroAudioProcessor::releaseResources() {}

void KavroAudioProcessor::syncGainStage()
{
    gain.setTrim (trimParam.get());
    gain.setPolarity (invLParam.get(), invRParam.get());
    gain.setMono (monoParam.get());
    gain.setBalance (balanceParam.get());
}

void KavroAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const int numChannels = juce::jmin (buffer.getNumChannels(), 2);

    if (numChannels == 0)
        return;

    syncGainStage();

    // Some hosts prepare once and restore the session afterwards (the LV2 wrapper does). Until
    // the first block has played, nothing has been heard, so start at the settings as they
    // are now instead of ramping from the ones at prepare time. A block without samples
    // plays nothing, so it leaves the snap to the first one that does.
    if (snapOnNextBlock && buffer.getNumSamples() > 0)
    {
        gain.prepare (gain.getSampleRate(), gain.getChannelMode());
        snapOnNextBlock = false;
    }

    const int numSamples = buffer.getNumSamples();
    float* left = buffer.getWritePointer (0);
    float* right = numChannels == 2 ? buffer.getWritePointer (1) : nullptr;
    gain.process (left, right, numSamples);

    // Meter the output, after the gain stage. Channels beyond the second pass unmeasured.
    for (int c = 0; metering && c < numChannels; ++c)
    {
        const float peak = detectors[(size_t) c].measure (buffer.getReadPointer (c), numSamples);
        raisePeak (editorPeak[c], peak);
        raisePeak (embedPeak[c], peak);
        raisePeak (maxPeak, peak);
    }
}

void KavroAudioProcessor::raisePeak (std::atomic<float>& shared, float value) noexcept
{
    auto current = shared.load();

    while (value > current && ! shared.compare_exchange_weak (current, value))
    {
    }
}

double KavroAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool KavroAudioProcessor::acceptsMidi() const { return false; }
bool KavroAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* KavroAudioProcessor::createEditor()
{
    return new KavroEditor (*this);
}

bool KavroAudioProcessor::hasEditor() const { return true; }

int KavroAudioProcessor::getNumPrograms() { return 1; }
int KavroAudioProcessor::getCurrentProgram() { return 0; }
void KavroAudioProcessor::setCurrentProgram (int) {}
const juce::String KavroAudioProcessor::getProgramName (int) { return {}; }
void KavroAudioProcessor::changeProgramName (int, const juce::String&) {}

void KavroAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    session.save (destData);
}

void KavroAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    session.restore (data, sizeInBytes);
}

bool KavroAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& in = layouts.getMainInputChannelSet();
    const auto& out = layouts.getMainOutputChannelSet();

    return in == out && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo());
}

juce::VST3ClientExtensions* KavroAudioProcessor::getVST3ClientExtensions()
{
    // Null only while the destructor runs, after the view has gone.
    return embed != nullptr ? embed->impl.get() : nullptr;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KavroAudioProcessor();
}
