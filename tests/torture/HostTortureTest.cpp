// SPDX-License-Identifier: AGPL-3.0-or-later
// The built bundles under a host that does everything it is allowed to, as fast as it can:
// sixteen instances, a new block size (1 to 8192) every block, a new sample rate (8 to 384 kHz)
// with prepareToPlay between blocks, automation of every parameter every block, and state
// saved and restored on another thread while the audio runs. Nothing may crash, the output
// stays finite, and nothing on the audio thread allocates while it plays: this executable
// counts every heap allocation (tests/realtime/AllocationCounter), including the plug-in's.
// It is built a second time linked with the leak sanitizer instead of the counter (the two
// cannot share a process), so that memory lost by sixteen instances, their rate changes and
// their restored states fails that run at exit.
#include "support/AllocationCounter.h"
#include "support/HostedPlugin.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <random>
#include <thread>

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

/** The addresses that the built bundle's library occupies in this process, from its lowest
    to its highest loaded segment; empty if it is not loaded. */
std::pair<const void*, const void*> bundleLibraryRange (const juce::File& bundle)
{
    struct Search
    {
        juce::File bundle;
        std::uintptr_t low = UINTPTR_MAX, high = 0;
    } search { bundle };

    dl_iterate_phdr ([] (dl_phdr_info* info, std::size_t, void* data) -> int
                     {
        auto& s = *static_cast<Search*> (data);

        if (info->dlpi_name == nullptr || info->dlpi_name[0] != '/' || ! juce::File (info->dlpi_name).isAChildOf (s.bundle))
            return 0;

        for (int i = 0; i < info->dlpi_phnum; ++i)
        {
            const auto& segment = info->dlpi_phdr[i];

            if (segment.p_type == PT_LOAD)
            {
                s.low = std::min<std::uintptr_t> (s.low, info->dlpi_addr + segment.p_vaddr);
                s.high = std::max<std::uintptr_t> (s.high, info->dlpi_addr + segment.p_vaddr + segment.p_memsz);
            }
        }

        return 0; },
                     &search);

    if (search.high == 0)
        return {};

    return { reinterpret_cast<const void*> (search.low), reinterpret_cast<const void*> (search.high) };
}

/** Where the counted allocations were asked for, one line each: library and nearest symbol. */
std::string describeCallers()
{
    std::string text;

    for (std::size_t i = 0; i < std::min<std::size_t> (AllocationCounter::numCallers(), 12); ++i)
    {
        Dl_info info {};
        const void* address = AllocationCounter::caller (i);
        text += "\n  ";

        if (dladdr (address, &info) != 0)
        {
            text += info.dli_fname != nullptr ? info.dli_fname : "?";
            text += " ";
            text += info.dli_sname != nullptr ? info.dli_sname : "?";
            text += " +" + std::to_string ((const char*) address - (const char*) (info.dli_saddr != nullptr ? info.dli_saddr : info.dli_fbase));
        }
    }

    return text;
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

    // The plug-in must not allocate while it plays; the framework's hosting may (its LV2 host
    // queues the plug-in's outgoing messages in a growing buffer), so only allocations asked
    // for by code in the bundle's library count. Every allocation of the plug-in's own
    // processor is counted by the library's real-time test.
    const auto range = bundleLibraryRange (juce::File (GetParam().bundle));
    ASSERT_NE (range.first, nullptr);
    AllocationCounter::clear();
    AllocationCounter::countOnlyCallersIn (range.first, range.second);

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

        ++finished; });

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

        // One block with automation on each instance first, as a host's first callback after
        // starting: a loaded library's thread-local variables get their memory from the dynamic
        // loader on a thread's first use (the format wrappers have one), once per thread.
        for (auto& plugin : plugins)
        {
            for (auto* param : plugin->get().getParameters())
                param->setValue (unit (random));

            juce::AudioBuffer<float> first (buffer.getArrayOfWritePointers(), 2, 64);
            first.clear();
            plugin->get().processBlock (first, midi);
        }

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

                const int n = sizes (random);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        buffer.setSample (c, i, 2.0f * unit (random) - 1.0f);

                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);

                // Playing: automation arriving and a block processed. (prepareToPlay above may
                // allocate; it is not part of playing.)
                AllocationCounter::arm();

                for (auto* param : p.getParameters())
                    param->setValue (unit (random));

                p.processBlock (block, midi);
                AllocationCounter::disarm();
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

        ++finished; });

    const auto endTime = juce::Time::getMillisecondCounterHiRes() + tortureSeconds() * 1000.0;

    while (finished.load() < 2)
    {
        if (juce::Time::getMillisecondCounterHiRes() >= endTime)
            stop = true;

        if (! testsupport::dispatchOneMessage())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    audio.join();
    host.join();

    EXPECT_TRUE (finite) << "a non-finite sample came out";

    if (AllocationCounter::isCounting())
    {
        EXPECT_EQ (AllocationCounter::count(), 0u) << "the plug-in allocated on the audio thread while playing, from:" << describeCallers();
    }

    EXPECT_EQ (bundleLibraryRange (juce::File (GetParam().bundle)), range) << "the library stayed where it was";
    AllocationCounter::countOnlyCallersIn (nullptr, nullptr);
    EXPECT_GT (restores.load(), 0);
    EXPECT_GT (blocks, numInstances);
}

// The counter must see inside the loaded bundle, or a zero above would prove nothing: the
// plug-in's own state save allocates, and is counted as asked for by the bundle's library.
TEST_P (HostTorture, AllocationCounterSeesThePluginsOwnAllocations)
{
    if (! AllocationCounter::isCounting())
        GTEST_SKIP() << "this build checks for leaks instead of counting allocations";

    HostedPlugin hosted (GetParam());
    ASSERT_TRUE (hosted.isLoaded()) << hosted.getError();
    ASSERT_TRUE (hosted.prepare (2));

    const auto range = bundleLibraryRange (juce::File (GetParam().bundle));
    ASSERT_NE (range.first, nullptr);

    juce::MemoryBlock state;
    AllocationCounter::clear();
    AllocationCounter::countOnlyCallersIn (range.first, range.second);
    AllocationCounter::arm();
    hosted.get().getStateInformation (state);
    AllocationCounter::disarm();
    AllocationCounter::countOnlyCallersIn (nullptr, nullptr);

    EXPECT_GT (AllocationCounter::count(), 0u);
    // Its state save also frees what it made and locks the parameter tree's state.
    EXPECT_GT (AllocationCounter::releases(), 0u);
    EXPECT_GT (AllocationCounter::blockingLocks(), 0u);
    AllocationCounter::clear();
}

// The LV2 wrapper's audio callback as a real-time checker sees it: no call to the heap, not
// even a free of nothing, and no lock it could wait on. Without automation: a parameter
// change reaches the parameter's listener list, which the framework guards with a lock.
// (The VST3 wrapper still waits on the callback lock; this holds for LV2 alone.)
TEST (HostTortureLv2, PlayingNeitherCallsTheHeapNorWaitsOnALock)
{
    if (! AllocationCounter::isCounting())
        GTEST_SKIP() << "this build checks for leaks instead of counting allocations";

    const auto lv2 = builtFormats().back();
    ASSERT_FALSE (lv2.isVst3());
    HostedPlugin hosted (lv2);
    ASSERT_TRUE (hosted.isLoaded()) << hosted.getError();
    ASSERT_TRUE (hosted.prepare (2, 48000.0, 1024));

    // A first block unwatched: a thread's first use of the library's thread-local variables.
    std::vector<std::vector<float>> block (2, std::vector<float> (64, 0.25f));
    hosted.process (block);

    // Blocks of changing length, the longest first and again after shorter ones.
    std::vector<std::vector<std::vector<float>>> blocks;

    for (const auto length : { 1024, 1, 333, 1024, 64 })
        blocks.emplace_back (2, std::vector<float> ((size_t) length, 0.5f));

    const auto range = bundleLibraryRange (juce::File (lv2.bundle));
    ASSERT_NE (range.first, nullptr);
    AllocationCounter::clear();
    AllocationCounter::countOnlyCallersIn (range.first, range.second);
    AllocationCounter::arm();

    for (auto& audio : blocks)
        hosted.process (audio);

    AllocationCounter::disarm();
    AllocationCounter::countOnlyCallersIn (nullptr, nullptr);

    EXPECT_EQ (AllocationCounter::count(), 0u) << describeCallers();
    EXPECT_EQ (AllocationCounter::releases(), 0u);
    EXPECT_EQ (AllocationCounter::blockingLocks(), 0u);
    AllocationCounter::clear();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostTorture, ::testing::ValuesIn (builtFormats()), formatLabel);
