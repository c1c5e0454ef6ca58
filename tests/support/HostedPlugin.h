// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

/** One built plug-in bundle and the framework's format that hosts it. */
struct FormatUnderTest
{
    const char* label; // "VST3" or "LV2", also the test-name suffix
    const char* bundle; // path of the built bundle in the build tree
    bool offersMono; // LV2 ports are fixed when the bundle is built: stereo only

    std::unique_ptr<juce::AudioPluginFormat> makeFormat() const;

    /** The ID under which the format's host knows one of the plug-in's parameters. Hosts
        store automation and sessions by it, so it must not drift between builds. */
    juce::String hostedParameterId (const juce::String& parameterId) const;

    bool isVst3() const;
};

inline std::ostream& operator<< (std::ostream& os, const FormatUnderTest& f) { return os << f.label; }

/** The name of a test's run for one format: the format's label. */
inline std::string formatLabel (const ::testing::TestParamInfo<FormatUnderTest>& info) { return info.param.label; }

/** Both built formats, so every host test runs once per format. */
std::vector<FormatUnderTest> builtFormats();

/** The five parameters as the plug-in declares them, in host order. */
struct KavroParameter
{
    const char* id;
    const char* englishName;
    const char* spanishName; // the same as englishName where the name does not change
    float minimum;
    float maximum;
    float defaultValue;
    bool isSwitch;
};

const std::vector<KavroParameter>& kavroParameters();

enum ParameterIndex
{
    trimIndex = 0,
    invLIndex,
    invRIndex,
    monoIndex,
    balanceIndex
};

/** Plain settings of the five parameters. */
struct Settings
{
    float trim = 0.0f;
    bool invL = false;
    bool invR = false;
    bool mono = false;
    float balance = 0.0f;
};

/** A built bundle loaded through the framework's hosting, driven the way a host drives it:
    parameters through the hosted parameter objects, audio in blocks, state through the
    wrapper. */
class HostedPlugin
{
public:
    /** The block size a host uses unless a test asks for another. */
    static constexpr int blockSize = 512;

    HostedPlugin (const FormatUnderTest& format, double sampleRate = 48000.0);
    ~HostedPlugin();

    bool isLoaded() const noexcept { return instance != nullptr; }
    const juce::String& getError() const noexcept { return error; }

    juce::AudioPluginInstance& get() const { return *instance; }

    /** The hosted parameter of the plug-in's parameter at this index (ParameterIndex), found
        by its hosted ID: LV2 hosts order parameters their own way. */
    juce::AudioProcessorParameter& parameter (int index) const;

    /** Whether the host offers each of the five parameters under its ID. */
    bool hasAllParameters() const;

    /** Sets a parameter from a plain value (dB, −100…100, 0/1) through its normalised range,
        as a host's automation would. */
    void setPlain (int index, float plainValue);
    void apply (const Settings& settings);

    /** Main bus layout with the same channel set on input and output, then prepareToPlay
        for blocks of the given size. */
    bool prepare (int numChannels, double sampleRate = 48000.0, int blockLength = blockSize);

    /** Plays silence until queued parameter changes have reached the plug-in (they travel
        with the next block, as automation does) and the ramp they start has run out. */
    void settle();

    /** releaseResources, then prepareToPlay at the same rate, as a host does when playback
        stops and starts again. */
    void restart();

    /** Processes the channels in place, in blocks of the size given to prepare (the last
        block may be shorter), or of blockLength if given: a host may send longer blocks
        than it announced. */
    void process (std::vector<std::vector<float>>& channels, int blockLength = 0);

    /** The switch that the format wrapper adds; on means the host bypasses the plug-in. */
    void setBypassed (bool shouldBeBypassed);

private:
    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::vector<juce::AudioProcessorParameter*> parameters;
    juce::String error;
    int channels = 2;
    double rate = 48000.0;
    int block = blockSize;

    JUCE_DECLARE_NON_COPYABLE (HostedPlugin)
};
