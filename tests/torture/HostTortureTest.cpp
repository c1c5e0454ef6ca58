// SPDX-License-Identifier: AGPL-3.0-or-later
// The built bundles under a host that does everything it is allowed to, as fast as it can:
// sixteen instances, a new block size (1 to 8192) every block, a new sample rate (8 to 384 kHz)
// with prepareToPlay between blocks, automation of every parameter every block, and state
// saved and restored on another thread while the audio runs. Nothing may crash, and the
// output stays finite.
#include "host/HostedPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <random>
#include <thread>

namespace juce::detail
{
// The framework's own message pump step (juce_Messaging_linux.cpp); the build forbids modal
// loops, so there is no runDispatchLoopUntil.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
constexpr int numInstances = 16;
constexpr int largestBlock = 8192;
constexpr double rates[] = { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };

double tortureSeconds()
{
    if (const char* text = std::getenv ("KAVRO_TORTURE_SECONDS"))
        return juce::jlimit (0.5, 600.0, std::atof (text));

    return 4.0;
}

class HostTorture : public ::testing::TestWithParam<FormatUnderTest>
{
};
} // namespace

TEST_P (HostTorture, SixteenInstancesUnderChangingBlocksRatesAutomationAndStateRestores)
{
    std::vector<std::unique_ptr<HostedPlugin>> plugins;

    for (int i = 0; i < numInstances; ++i)
    {
        plugins.push_back (std::make_unique<HostedPlugin> (GetParam()));
        ASSERT_TRUE (plugins.back()->isLoaded()) << plugins.back()->getError();

        auto& p = plugins.back()->get();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (p.setBusesLayout (layout));
        p.setRateAndBufferSizeDetails (48000.0, largestBlock);
        p.prepareToPlay (48000.0, largestBlock);
    }

    std::atomic<bool> stop { false };
    std::atomic<int> restores { 0 }, finished { 0 };

    // A host changes the rate with the audio stopped and never in the middle of a state call
    // (the framework's LV2 hosting builds a new instance for a new rate); only processBlock
    // runs at the same time as state calls.
    std::mutex reconfiguring;

    // The host's own thread saving and restoring sessions while the audio runs.
    std::thread host ([&]
    {
        std::minstd_rand random (3);
        juce::MemoryBlock saved;

        while (! stop.load())
        {
            const std::lock_guard<std::mutex> lock (reconfiguring);
            plugins[random() % plugins.size()]->get().getStateInformation (saved);
            plugins[random() % plugins.size()]->get().setStateInformation (saved.getData(), (int) saved.getSize());
            ++restores;
        }

        ++finished;
    });

    // The audio thread; this one is the message thread, which the framework's hosting needs
    // for state calls (VST3 takes the message manager's lock), so it keeps pumping.
    int blocks = 0;
    bool finite = true;

    std::thread audio ([&]
    {
        std::minstd_rand random (11);
        std::uniform_int_distribution<int> sizes (1, largestBlock);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        juce::AudioBuffer<float> buffer (2, largestBlock);
        juce::MidiBuffer midi;

        while (! stop.load() && finite)
        {
            for (auto& plugin : plugins)
            {
                auto& p = plugin->get();

                if (random() % 4 == 0)
                {
                    const double rate = rates[random() % std::size (rates)];
                    const std::lock_guard<std::mutex> lock (reconfiguring);
                    p.releaseResources();
                    p.setRateAndBufferSizeDetails (rate, largestBlock);
                    p.prepareToPlay (rate, largestBlock);
                }

                for (auto* param : p.getParameters())
                    param->setValue (unit (random));

                const int n = sizes (random);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        buffer.setSample (c, i, 2.0f * unit (random) - 1.0f);

                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
                p.processBlock (block, midi);
                ++blocks;

                for (int c = 0; c < 2 && finite; ++c)
                    for (int i = 0; i < n; ++i)
                        if (! std::isfinite (block.getSample (c, i)))
                        {
                            finite = false;
                            break;
                        }
            }
        }

        ++finished;
    });

    const auto endTime = juce::Time::getMillisecondCounterHiRes() + tortureSeconds() * 1000.0;

    while (finished.load() < 2)
    {
        if (juce::Time::getMillisecondCounterHiRes() >= endTime)
            stop = true;

        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    audio.join();
    host.join();

    EXPECT_TRUE (finite) << "a non-finite sample came out";
    EXPECT_GT (restores.load(), 0);
    EXPECT_GT (blocks, numInstances);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostTorture, ::testing::ValuesIn (builtFormats()),
                          [] (const auto& test) { return std::string (test.param.label); });
