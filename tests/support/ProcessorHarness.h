// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "plugin/KavroAudioProcessor.h"

#include <vector>

/** A processor on a mono or stereo insert, prepared at a sample rate, with helpers that run
    plain sample vectors through processBlock as a host would. */
struct ProcessorHarness
{
    explicit ProcessorHarness (int numChannels = 2, double sampleRate = 48000.0, int blockSize = 512)
    {
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor.setBusesLayout (layout);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    /** Processes one block in place; channels.size() is the buffer's channel count. */
    void process (std::vector<std::vector<float>>& channels)
    {
        std::vector<float*> pointers;

        for (auto& c : channels)
            pointers.push_back (c.data());

        const int numSamples = channels.empty() ? 0 : (int) channels[0].size();
        juce::AudioBuffer<float> buffer (pointers.data(), (int) pointers.size(), numSamples);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    static void set (juce::RangedAudioParameter* param, float plainValue)
    {
        param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
    }

    KavroAudioProcessor processor;
};
