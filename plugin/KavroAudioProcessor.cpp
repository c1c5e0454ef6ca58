// SPDX-License-Identifier: AGPL-3.0-or-later
#include "KavroAudioProcessor.h"

#include "Identity.h"
#include "NumberReading.h"
#include "ParameterLayout.h"
#include "StateBlob.h"

#include "editor/KavroEditor.h"
#include "embed/KavroEmbedImpl.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace
{
template <typename ParamType>
ParamType* findParameter (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    auto* param = dynamic_cast<ParamType*> (tree.getParameter (id));
    jassert (param != nullptr);
    return param;
}

const juce::Identifier uiWKey { "uiW" };
const juce::Identifier uiHKey { "uiH" };
const juce::Identifier idKey { "id" }, valueKey { "value" };

/** Calls fn with each child of the state that names the parameter, in the tree's order. */
template <typename Fn>
void forEachChildNaming (const juce::ValueTree& state, const juce::RangedAudioParameter& param, Fn&& fn)
{
    for (auto child : state)
        if (child.getProperty (idKey).toString() == param.getParameterID())
            fn (child);
}

/** A stored editor size as the framework reads an integer (leading space, a sign, the digits
    up to the first other character), if it lies in 1 … maxStoredSize. The framework's own
    reading wraps at 32 bits, so "4294967396" would come back as 100: any number outside the
    range is refused, however many digits it has. */
std::optional<int> readStoredSize (const juce::String& text)
{
    auto p = text.getCharPointer();
    p.incrementToEndOfWhitespace();
    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 value = 0;
    bool anyDigit = false;

    for (; *p >= '0' && *p <= '9'; ++p)
    {
        anyDigit = true;
        value = juce::jmin<juce::int64> (value * 10 + (*p - '0'), KavroAudioProcessor::maxStoredSize + 1);
    }

    if (! anyDigit || negative || value < 1 || value > KavroAudioProcessor::maxStoredSize)
        return std::nullopt;

    return static_cast<int> (value);
}

/** A damaged blob may repeat an attribute. The tree keeps every copy: lookups (the parameters'
    own among them) read the first, but a save writes the last, so what was heard and what is
    saved would differ. Only the first copy is kept, here and in every child. */
void keepFirstOfRepeatedProperties (juce::ValueTree& tree)
{
    std::vector<std::pair<juce::Identifier, juce::var>> first;
    bool repeated = false;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);

        if (std::any_of (first.begin(), first.end(), [&] (const auto& p)
                         { return p.first == name; }))
            repeated = true;
        else
            first.emplace_back (name, tree.getProperty (name));
    }

    if (repeated)
    {
        tree.removeAllProperties (nullptr);

        for (const auto& [name, value] : first)
            tree.setProperty (name, value, nullptr);
    }

    for (auto child : tree)
        keepFirstOfRepeatedProperties (child);
}
} // namespace

KavroAudioProcessor::KavroAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, juce::Identifier { Identity::stateType }, createParameterLayout())
    , trimParam (findParameter<juce::AudioParameterFloat> (parameters, Parameters::trim.id))
    , invLParam (findParameter<juce::AudioParameterBool> (parameters, Parameters::invL.id))
    , invRParam (findParameter<juce::AudioParameterBool> (parameters, Parameters::invR.id))
    , monoParam (findParameter<juce::AudioParameterBool> (parameters, Parameters::mono.id))
    , balanceParam (findParameter<juce::AudioParameterFloat> (parameters, Parameters::balance.id))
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
    gain.setTrim (trimParam->get());
    gain.setPolarity (invLParam->get(), invRParam->get());
    gain.setMono (monoParam->get());
    gain.setBalance (balanceParam->get());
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
    auto state = parameters.copyState();
    writeHeldValues (state);
    const auto xml = state.createXml();

    if (xml == nullptr)
        return;

    const int w = uiW.load();
    const int h = uiH.load();

    if (w > 0 && h > 0)
    {
        xml->setAttribute (uiWKey, w);
        xml->setAttribute (uiHKey, h);
    }

    copyXmlToBinary (*xml, destData);
}

void KavroAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = StateBlob::parse (data, sizeInBytes);

    // The tree's type is the constant it was made with; reading it needs no lock.
    if (xml == nullptr || ! xml->hasTagName (Identity::stateType))
        return;

    if (xml->hasAttribute (uiWKey.toString()) && xml->hasAttribute (uiHKey.toString()))
    {
        const auto h = readStoredSize (xml->getStringAttribute (uiHKey));
        const auto w = readStoredSize (xml->getStringAttribute (uiWKey));

        if (w && h)
        {
            uiW.store (*w);
            uiH.store (*h);
        }
    }

    auto state = juce::ValueTree::fromXml (*xml);
    keepFirstOfRepeatedProperties (state);

    // The size lives in uiW/uiH only. Left in the tree, a stale or rejected size would be
    // written back by the next save even when no size is stored.
    state.removeProperty (uiWKey, nullptr);
    state.removeProperty (uiHKey, nullptr);
    keepParametersMissingOrUnreadableIn (state);
    parameters.replaceState (state);
    holdRestoredValues (parameters.copyState());
}

void KavroAudioProcessor::writeHeldValues (juce::ValueTree& state) const
{
    // The tree learns of a parameter's value through the parameter's listeners, and a host
    // may set a value without telling them at once (the LV2 wrapper tells them later, off the
    // audio thread). The state saved is the value each parameter holds, as the tree would
    // write it.
    for (auto* p : getParameters())
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p))
            forEachChildNaming (state, *param, [param] (juce::ValueTree child)
                                { child.setProperty (valueKey, param->convertFrom0to1 (param->getValue()), nullptr); });
}

void KavroAudioProcessor::holdRestoredValues (const juce::ValueTree& state)
{
    // The tree passes a restored value on to its parameter only when it differs from the last
    // value the tree itself saw, and a host may have set the parameter since without the tree
    // hearing of it yet. After a restore every parameter holds what the state holds: the last
    // child that names it, as the tree applies them.
    for (auto* p : getParameters())
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (param == nullptr)
            continue;

        std::optional<float> restored;
        forEachChildNaming (state, *param, [&] (const juce::ValueTree& child)
                            { restored = child.hasProperty (valueKey) ? static_cast<float> (child.getProperty (valueKey))
                                                                      : param->convertFrom0to1 (param->getDefaultValue()); });

        if (! restored)
            continue;

        const auto target = param->convertTo0to1 (*restored);

        if (param->convertFrom0to1 (param->getValue()) != param->convertFrom0to1 (target))
            param->setValueNotifyingHost (target);
    }
}

void KavroAudioProcessor::keepParametersMissingOrUnreadableIn (juce::ValueTree& state) const
{
    // The framework would set a parameter that has no child in the restored state to its
    // default. A session saved before a parameter existed, or a partial state, should leave
    // that parameter where it is, so give it a child holding its current value. A value that
    // reads as no finite number (a damaged session's "nan") would reach the parameter as NaN
    // and the audio with it: such a parameter keeps its current value too.
    static const juce::Identifier paramType { "PARAM" };

    for (auto* p : getParameters())
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (param == nullptr)
            continue;

        const auto current = param->convertFrom0to1 (param->getValue());
        bool named = false;

        // The framework applies every child that names the parameter, in order and whatever
        // its type, and reads each value's text again: hand it only finite numbers whose
        // exponent its reader can hold.
        forEachChildNaming (state, *param, [&] (juce::ValueTree child)
                            {
            named = true;

            if (! child.hasProperty (valueKey))
                return;

            const auto text = child.getProperty (valueKey).toString();
            const auto readable = withShortExponent (text);

            // An empty value reads as 0 to the framework; it keeps the current value instead,
            // written as a number so that the next save does not echo the empty text.
            if (text.trim().isEmpty() || ! std::isfinite (readable.getDoubleValue()))
                child.setProperty (valueKey, current, nullptr);
            else if (readable != text)
                child.setProperty (valueKey, readable, nullptr); });

        if (! named)
        {
            juce::ValueTree child { paramType };
            child.setProperty (idKey, param->getParameterID(), nullptr);
            child.setProperty (valueKey, current, nullptr);
            state.appendChild (child, nullptr);
        }
    }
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
