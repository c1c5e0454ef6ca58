// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "ParameterLayout.h"
#include "SessionState.h"

#include "dsp/GainStage.h"
#include "dsp/TruePeakDetector.h"
#include "embed/KavroEmbed.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

/** The object the host creates for each insert: five parameters, the gain stage, output
    true-peak metering handed to the views through atomics, and the session state.

    Threads: the audio thread runs processBlock only (no locks, no allocation); the views
    read the parameters and meter values on the message thread; host threads save and
    restore the state under the parameter tree's own lock.
*/
class KavroAudioProcessor : public juce::AudioProcessor
    , public ParameterReferences
{
public:
    KavroAudioProcessor();
    ~KavroAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The mixer view's extension object (the embed's Impl). */
    juce::VST3ClientExtensions* getVST3ClientExtensions() override;

    /** Whether processBlock meters its output (on by default). An offline host that runs the
        same detector over the output on a thread of its own turns it off before playing. */
    void setOutputMetering (bool shouldMeter) noexcept { metering = shouldMeter; }

    /** Raises shared to value if value is greater, lock-free; a NaN never gets in. */
    static void raisePeak (std::atomic<float>& shared, float value) noexcept;

    /** Largest stored editor size accepted from a session. */
    static constexpr int maxStoredSize = SessionState::maxStoredSize;

    // Last editor size in pixels; 0 = none known yet. Written by the editor and by restore.
    std::atomic<int> uiW { 0 };
    std::atomic<int> uiH { 0 };

private:
    explicit KavroAudioProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout);

public:
    // The typed parameters (trimParam … balanceParam) are the processor's own members, from
    // its ParameterReferences base: taken while the layout is built, before the tree below
    // takes the layout over.
    juce::AudioProcessorValueTreeState parameters;

private:
    void syncGainStage();

    SessionState session;
    GainStage gain;
    bool snapOnNextBlock = false; // touched only by prepareToPlay and processBlock
    std::array<TruePeakDetector, 2> detectors;
    bool metering = true;

public:
    // Meter hand-off, linear amplitudes (1.0 = 0 dBTP). The audio thread only raises them;
    // each view takes its own pair with an exchange against 0, and either view may reset
    // the shared maximum the same way.
    std::atomic<float> editorPeak[2] { { 0.0f }, { 0.0f } };
    std::atomic<float> embedPeak[2] { { 0.0f }, { 0.0f } };

    // The mixer view. Created last in the constructor and destroyed first in the destructor,
    // so it never sees a half-built or half-destroyed processor.
    std::unique_ptr<KavroEmbed> embed;

    std::atomic<float> maxPeak { 0.0f };

    /** The gain stage, for tests and tools that look at the ramp. */
    const GainStage& getGainStage() const noexcept { return gain; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KavroAudioProcessor)
};
