// SPDX-License-Identifier: AGPL-3.0-or-later
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace
{
// Keeps the optimiser from eliding an allocation whose result is never used.
void keep (void* p)
{
    // An empty instruction that takes the pointer as input and clobbers memory: the compiler must
    // assume the block is used.
    asm volatile(""
                 :
                 : "r"(p)
                 : "memory");
}
} // namespace

// Checks the counter itself, since a count of 0 in the test below means nothing if the hooks are
// not in place.
TEST (RealtimeSafety, CounterSeesEveryKindOfAllocation)
{
    AllocationCounter::clear();
    AllocationCounter::arm();
    auto a = std::make_unique<int> (1);
    void* b = std::malloc (16);
    void* c = std::calloc (2, 8);
    b = std::realloc (b, 64);
    keep (a.get());
    keep (b);
    keep (c);
    AllocationCounter::disarm();
    std::free (b);
    std::free (c);
    // One each for make_unique, malloc, calloc and realloc.
    EXPECT_EQ (AllocationCounter::count(), 4u);
}

class RealtimeSafety : public ::testing::TestWithParam<int>
{
};

// Arms the counter around processBlock alone, over 4000 blocks of changing size, level and
// parameters.
TEST_P (RealtimeSafety, ProcessBlockNeverAllocates)
{
    const int numChannels = GetParam();
    constexpr int maxBlock = 4096;
    ProcessorHarness h (numChannels, 48000.0, maxBlock);
    auto& p = h.processor;

    std::vector<std::vector<float>> storage ((size_t) numChannels, std::vector<float> (maxBlock));
    std::vector<float*> pointers;

    for (auto& c : storage)
        pointers.push_back (c.data());

    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    // A fixed seed per channel count makes a failing block repeatable.
    std::mt19937 rng ((unsigned) numChannels);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::size_t blocks = 0;

    for (int i = 0; i < 4000; ++i)
    {
        // The host side: parameters move, buffers are refilled. Not counted.
        for (auto* param : p.getParameters())
            if (rng() % 4 == 0)
                param->setValueNotifyingHost (unit (rng));

        // Every 50th block has the full 4096 samples, 80 in all; the others have 1 to 4096.
        const int n = (i % 50 == 0) ? maxBlock : 1 + (int) (rng() % maxBlock);

        for (auto& c : storage)
            for (int s = 0; s < n; ++s)
                c[(size_t) s] = 2.0f * unit (rng) - 1.0f;

        // Points the buffer at the storage without copying, before the counter is armed.
        buffer.setDataToReferTo (pointers.data(), numChannels, n);

        if (i % 500 == 0)
            p.editorPeak[0].exchange (0.0f); // a view taking its peak meanwhile

        AllocationCounter::clear();
        AllocationCounter::arm();
        p.processBlock (buffer, midi);
        // Disarmed before the assertion, whose message may allocate.
        AllocationCounter::disarm();

        ASSERT_EQ (AllocationCounter::count(), 0u) << "block " << i << " of " << n << " samples";
        ++blocks;
    }

    EXPECT_EQ (blocks, 4000u);
    // Shows that signal was really measured, so the zero counts do not come from an idle
    // processor.
    EXPECT_GT (p.maxPeak.load(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Channels, RealtimeSafety, ::testing::Values (1, 2), [] (const auto& testInfo)
                          { return testInfo.param == 1 ? std::string ("mono") : std::string ("stereo"); });
