// SPDX-License-Identifier: AGPL-3.0-or-later
#include "support/HostedPlugin.h"

#include <algorithm>
#include <stdexcept>

// Loads a built plug-in bundle through JUCE's hosting classes and drives it as a host would. The
// constructor scans the bundle, creates an instance and looks up one hosted parameter per table
// entry, keeping them in table order so that one index serves both lists. Settings travel as
// normalised values through those parameters, audio through processBlock in slices. A failed load
// does not throw: the instance stays null, so isLoaded must hold before anything that plays or
// prepares. The rate, block size and channel count stored by prepare are what settle and restart
// reuse.
std::unique_ptr<juce::AudioPluginFormat> FormatUnderTest::makeFormat() const
{
    if (isVst3())
        return std::make_unique<juce::VST3PluginFormat>();

    return std::make_unique<juce::LV2PluginFormat>();
}

bool FormatUnderTest::isVst3() const
{
    // The label is a plain char pointer; wrapping it in a String compares the text instead of the
    // addresses.
    return juce::String (label) == "VST3";
}

juce::String FormatUnderTest::hostedParameterId (const juce::String& parameterId) const
{
    // VST3: the framework's hash of the ID (its default scheme, Studio One compatible);
    // LV2: the parameter's property URI below the plug-in's URI.
    if (isVst3())
        return juce::String ((juce::int64) juce::VST3ClientExtensions::convertJuceParameterId (parameterId));

    return "des:https://fenrothalume.com/plugins/kavro:" + parameterId;
}

std::vector<FormatUnderTest> builtFormats()
{
    return { { "VST3", KAVRO_VST3_BUNDLE, true },
             { "LV2", KAVRO_LV2_BUNDLE, false } };
}

const std::vector<KavroParameter>& kavroParameters()
{
    // The order must match ParameterIndex, since the enum values index this table and the pointers
    // gathered from it. Being static, the table outlives every reference handed out.
    static const std::vector<KavroParameter> table {
        { "trim", "Trim", "Trim", -24.0f, 24.0f, 0.0f, false },
        { "invL", "Polarity L", "Polaridad L", 0.0f, 1.0f, 0.0f, true },
        { "invR", "Polarity R", "Polaridad R", 0.0f, 1.0f, 0.0f, true },
        { "mono", "Mono", "Mono", 0.0f, 1.0f, 0.0f, true },
        { "balance", "Balance", "Balance", -100.0f, 100.0f, 0.0f, false },
    };
    return table;
}

HostedPlugin::HostedPlugin (const FormatUnderTest& formatUnderTest, double sampleRate)
    : format (formatUnderTest.makeFormat()), rate (sampleRate)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, formatUnderTest.bundle);

    if (found.isEmpty())
    {
        error = "no plug-in found in " + juce::String (formatUnderTest.bundle);
        return;
    }

    // Only the first description found is used. On failure the host writes its reason into error
    // and the result is null.
    instance = format->createInstanceFromDescription (*found[0], sampleRate, blockSize, error);

    if (instance == nullptr)
        return;

    for (const auto& p : kavroParameters())
    {
        const auto id = formatUnderTest.hostedParameterId (p.id);
        juce::AudioProcessorParameter* match = nullptr;

        for (auto* hosted : instance->getParameters())
            if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (hosted); withId != nullptr && withId->getParameterID() == id)
                match = hosted;

        // A missing parameter is stored as null, not skipped, so later entries keep their index:
        // without mono, slot 3 is null and balance stays at 4.
        parameters.push_back (match);
    }
}

bool HostedPlugin::hasAllParameters() const
{
    // An empty list, as after a failed load, also gives true, so the answer counts only once
    // isLoaded holds.
    return std::find (parameters.begin(), parameters.end(), nullptr) == parameters.end();
}

HostedPlugin::~HostedPlugin()
{
    // The instance needs its module (and, for LV2, its world) until it is gone.
    instance.reset();
}

juce::AudioProcessorParameter& HostedPlugin::parameter (int index) const
{
    // at() throws std::out_of_range for a bad index, which includes every index after a failed
    // load.
    auto* p = parameters.at ((size_t) index);

    if (p == nullptr)
        throw std::runtime_error ("the host does not offer parameter " + std::string (kavroParameters()[(size_t) index].id));

    return *p;
}

void HostedPlugin::setPlain (int index, float plainValue)
{
    const auto& p = kavroParameters()[(size_t) index];
    // Maps the plain range linearly onto 0 to 1, without clamping: trim 6 gives (6 + 24) / 48 =
    // 0.625, balance -50 gives 50 / 200 = 0.25.
    parameter (index).setValue ((plainValue - p.minimum) / (p.maximum - p.minimum));
}

// Writes all five parameters, defaults included, so nothing from an earlier call survives.
void HostedPlugin::apply (const Settings& s)
{
    setPlain (trimIndex, s.trim);
    setPlain (invLIndex, s.invL ? 1.0f : 0.0f);
    setPlain (invRIndex, s.invR ? 1.0f : 0.0f);
    setPlain (monoIndex, s.mono ? 1.0f : 0.0f);
    setPlain (balanceIndex, s.balance);
}

bool HostedPlugin::prepare (int numChannels, double sampleRate, int blockLength)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    // A refused layout returns before the stored values change, so they still describe the last
    // accepted setup.
    if (! instance->setBusesLayout (layout))
        return false;

    channels = numChannels;
    rate = sampleRate;
    block = blockLength;

    // prepareToPlay first: the framework's VST3 host skips it when the instance already
    // reports this rate and block size, so a new rate would never reach the plug-in.
    instance->prepareToPlay (rate, block);
    instance->setRateAndBufferSizeDetails (rate, block);
    return true;
}

// At 48 kHz with blocks of 512 the ramp decides: 1920 frames against 1024. With blocks of 2048 the
// two blocks decide: 4096 frames.
void HostedPlugin::settle()
{
    // Twice the 20 ms ramp, and at least two blocks.
    const auto length = juce::jmax ((size_t) (rate * 0.04), (size_t) block * 2);
    std::vector<std::vector<float>> silence ((size_t) channels, std::vector<float> (length));
    process (silence);
}

void HostedPlugin::restart()
{
    instance->releaseResources();
    instance->prepareToPlay (rate, block);
}

void HostedPlugin::setBypassed (bool shouldBeBypassed)
{
    auto* bypass = instance->getBypassParameter();

    if (bypass == nullptr)
        throw std::runtime_error ("the host offers no bypass switch");

    bypass->setValue (shouldBeBypassed ? 1.0f : 0.0f);
}

void HostedPlugin::process (std::vector<std::vector<float>>& data, int blockLength)
{
    const int length = blockLength > 0 ? blockLength : block;
    // processBlock reads its input from and writes its output to the same buffer, so it needs the
    // larger of the two channel counts.
    const int numChannels = juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    jassert ((int) data.size() == numChannels);

    // The first channel sets the length; the others must be at least as long.
    const int total = data.empty() ? 0 : (int) data[0].size();
    std::vector<float*> pointers ((size_t) numChannels);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += length)
    {
        // 1100 samples in blocks of 512 go out as 512, 512 and 76.
        const int n = juce::jmin (length, total - start);

        for (size_t c = 0; c < pointers.size(); ++c)
            pointers[c] = data[c].data() + start;

        // The buffer only refers to the caller's samples, so the result lands in data without a
        // copy.
        juce::AudioBuffer<float> buffer (pointers.data(), numChannels, n);
        instance->processBlock (buffer, midi);
        // Events the plug-in may have left in the buffer must not come back as input to the next
        // block.
        midi.clear();
    }
}
