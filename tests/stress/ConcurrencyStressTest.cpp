// SPDX-License-Identifier: AGPL-3.0-or-later
// Three threads against real processors for a bounded time, as a host drives them: an audio
// thread (processBlock, parameters changing every block), a host thread (state save and
// restore) and the message thread (a real editor's timer ticks and paints, meter takes and
// resets, theme changes, mixer-view paints, the framework's own timers and async updates).
// Meant to run under ThreadSanitizer and AddressSanitizer; on its own it checks that no meter
// peak is ever lost.
#include <juce_core/juce_core.h>

// The interface header declares the host's class as the host's SDK does (no virtual destructor).
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")
#include "embed/KavroEmbedImpl.h"
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include "editor/KavroEditor.h"
#include "plugin/KavroAudioProcessor.h"
#include "support/MessagePump.h"
#include "ui/tema/Palette.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr int numInstances = 3;
constexpr int maxBlockSize = 1024;
constexpr size_t maxBlocks = 1u << 19;

double stressSeconds()
{
    if (const char* text = std::getenv ("KAVRO_STRESS_SECONDS"))
        return juce::jlimit (0.5, 600.0, std::atof (text));

    return 10.0;
}

/** One shared peak value as a view sees it, with every take the message thread made, so that
    each take can be checked against the block peaks once the audio thread has stopped. */
struct Take
{
    float value;
    uint64_t completedBefore; // blocks finished before the exchange
    uint64_t startedAfter; // blocks begun by the time the exchange had returned
};

/** A processor and what the audio thread measured independently of it, block by block. */
struct Instance
{
    Instance()
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        processor.setBusesLayout (layout);
        processor.setRateAndBufferSizeDetails (48000.0, maxBlockSize);
        processor.prepareToPlay (48000.0, maxBlockSize);

        for (auto& p : blockPeak)
            p.resize (maxBlocks);
    }

    KavroAudioProcessor processor;
    std::array<TruePeakDetector, 2> shadow; // the same measurement, on the same output

    // Written by the audio thread for block b before `completed` passes b.
    std::array<std::vector<float>, 2> blockPeak;
    std::atomic<uint64_t> started { 0 }, completed { 0 };

    // Message thread only.
    std::array<std::vector<Take>, 3> takes; // editorPeak[0], editorPeak[1], maxPeak

    // The last instance has its editor open: the editor's ticks take the editor pair, so the
    // test takes only the maximum there, as a click on the meter does.
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool editorOpened = false;
    bool viewTakenByTest (size_t which) const { return ! editorOpened || which == 2; }
};

float blockValue (const Instance& in, int which, uint64_t block)
{
    if (which < 2)
        return in.blockPeak[(size_t) which][block];

    return std::max (in.blockPeak[0][block], in.blockPeak[1][block]);
}

float largestPeak (const Instance& in, int which, uint64_t from, uint64_t to)
{
    float m = 0.0f;

    for (auto b = from; b < to; ++b)
        m = std::max (m, blockValue (in, which, b));

    return m;
}

/** A host's automation: any parameter may move on any block. Runs on the audio thread the way
    the framework's wrappers apply incoming parameter changes. */
void automate (KavroAudioProcessor& p, std::minstd_rand& random)
{
    juce::AudioProcessorParameter* params[] = { &p.trimParam, &p.invLParam, &p.invRParam, &p.monoParam, &p.balanceParam };
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (auto* param : params)
        if (unit (random) < 0.5f)
        {
            const float v = unit (random);
            param->setValue (v);
            param->sendValueChangedMessageToListeners (v);
        }
}

void audioThread (std::vector<std::unique_ptr<Instance>>& instances, const std::atomic<bool>& stop)
{
    std::minstd_rand random (1234);
    std::uniform_int_distribution<int> sizes (1, maxBlockSize);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f), level (0.0f, 2.0f);
    juce::AudioBuffer<float> buffer (2, maxBlockSize);
    juce::MidiBuffer midi;

    while (! stop.load())
    {
        const int n = sizes (random);
        const float amplitude = level (random);

        for (auto& in : instances)
        {
            const auto b = in->completed.load();

            if (b >= maxBlocks)
                return;

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, amplitude * sample (random));

            automate (in->processor, random);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);

            in->started.store (b + 1);
            in->processor.processBlock (block, midi);

            for (int c = 0; c < 2; ++c)
                in->blockPeak[(size_t) c][b] = in->shadow[(size_t) c].measure (block.getReadPointer (c), n);

            in->completed.store (b + 1);
        }
    }
}

void hostThread (std::vector<std::unique_ptr<Instance>>& instances, const std::atomic<bool>& stop, std::atomic<int>& restores)
{
    std::minstd_rand random (99);
    std::vector<juce::MemoryBlock> saved;

    while (! stop.load())
    {
        auto& from = instances[random() % instances.size()]->processor;
        auto& to = instances[random() % instances.size()]->processor;

        juce::MemoryBlock blob;
        from.getStateInformation (blob);
        saved.push_back (blob);

        const auto& chosen = saved[random() % saved.size()];

        switch (random() % 4)
        {
            case 0: // cut short, as a damaged session would give it
                to.setStateInformation (chosen.getData(), (int) (random() % (chosen.getSize() + 1)));
                break;
            default:
                to.setStateInformation (chosen.getData(), (int) chosen.getSize());
                break;
        }

        ++restores;

        if (saved.size() > 64)
            saved.erase (saved.begin());
    }
}

/** A host bitmap of the test's own, 32-bit pixels, top-down. */
class Bitmap final : public reaper::EmbedBitmap
{
public:
    void* getPixels() override { return pixels.data(); }
    int getWidth() override { return 160; }
    int getHeight() override { return 48; }
    int getRowSpan() override { return 160; }
    bool isBottomUp() override { return false; }

    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t> (160 * 48);
};
} // namespace

TEST (ConcurrencyStress, AudioHostAndMessageThreadsTogetherLoseNoPeak)
{
    std::vector<std::unique_ptr<Instance>> instances;

    for (int i = 0; i < numInstances; ++i)
        instances.push_back (std::make_unique<Instance>());

    // This thread is the framework's message thread (tests/support/TestMain.cpp).
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

    // An editor as a host creates it, never put on a screen: its own timer runs through the
    // message queue below, and the loop also ticks and paints it directly.
    auto& edited = *instances.back();
    edited.editor.reset (edited.processor.createEditorIfNeeded());
    edited.editorOpened = true;
    ASSERT_NE (dynamic_cast<KavroEditor*> (edited.editor.get()), nullptr);
    auto& editor = static_cast<KavroEditor&> (*edited.editor);
    editor.setSize (700, 420);

    std::atomic<bool> stop { false };
    std::atomic<int> restores { 0 };
    std::thread audio ([&]
                       { audioThread (instances, stop); });
    std::thread host ([&]
                      { hostThread (instances, stop, restores); });

    std::minstd_rand random (7);
    Bitmap bitmap;
    alignas (8) std::array<unsigned char, 96> drawInfo {};
    const std::int32_t scale = 256;
    std::memcpy (drawInfo.data() + reaper::DrawInfo::scalePosition, &scale, sizeof (scale));

    const auto endTime = juce::Time::getMillisecondCounterHiRes() + stressSeconds() * 1000.0;
    int ticks = 0, themeChanges = 0;

    while (juce::Time::getMillisecondCounterHiRes() < endTime)
    {
        for (auto& in : instances)
        {
            // The editor's pair and the shared maximum, taken as the views take them.
            std::atomic<float>* shared[] = { &in->processor.editorPeak[0], &in->processor.editorPeak[1], &in->processor.maxPeak };

            for (size_t w = 0; w < 3; ++w)
            {
                if (! in->viewTakenByTest (w))
                    continue;

                const auto before = in->completed.load();
                const float v = shared[w]->exchange (0.0f);
                in->takes[w].push_back ({ v, before, in->started.load() });
            }

            // The mixer view paints from its own pair.
            in->processor.embed->impl->ui.embedMessage (reaper::messages::paint,
                                                        reinterpret_cast<std::intptr_t> (&bitmap),
                                                        reinterpret_cast<std::intptr_t> (drawInfo.data()));
        }

        editor.timerCallback();

        if (ticks % 4 == 0)
            editor.createComponentSnapshot (editor.getLocalBounds());

        if (++ticks % 8 == 0)
        {
            auto palette = ui::tema::turquesa();

            for (auto& colour : palette.colours)
                colour = juce::Colour ((juce::uint32) random());

            if (random() % 2 == 0)
                ui::tema::applyTheme ("Stress " + juce::String (themeChanges) + ".frtema", palette);
            else
                ui::tema::applyDefaultTheme();

            ++themeChanges;
        }

        // The framework's timers and async updates (the parameter tree's among them).
        for (int i = 0; i < 16 && testsupport::dispatchOneMessage(); ++i)
        {
        }

        std::this_thread::sleep_for (std::chrono::microseconds ((long) (random() % 2000)));
    }

    stop = true;
    audio.join();
    host.join();

    // The host closes the editor before the processor goes; its last tick sees the final peaks.
    editor.timerCallback();
    edited.editor.reset();

    EXPECT_GT (restores.load(), 0);

    for (auto& in : instances)
    {
        const auto blocks = in->completed.load();
        ASSERT_GT (blocks, 0u);
        ASSERT_EQ (in->started.load(), blocks);

        std::atomic<float>* shared[] = { &in->processor.editorPeak[0], &in->processor.editorPeak[1], &in->processor.maxPeak };

        for (int w = 0; w < 3; ++w)
        {
            if (! in->viewTakenByTest ((size_t) w))
                continue;

            // With the audio stopped, what is left counts as one more take.
            auto takes = in->takes[(size_t) w];
            takes.push_back ({ shared[w]->load(), blocks, blocks });

            uint64_t previousCompleted = 0, previousStarted = 0;
            int exact = 0;

            for (const auto& t : takes)
            {
                // Every block that ran wholly between two takes is in the second take...
                const float atLeast = largestPeak (*in, w, previousStarted, t.completedBefore);
                // ...and a take holds nothing from a block that ended before the first.
                const float atMost = largestPeak (*in, w, previousCompleted, std::min (t.startedAfter, blocks));

                ASSERT_GE (t.value, atLeast) << "a peak was lost (view " << w << ")";
                ASSERT_LE (t.value, atMost) << "a take holds a peak from before the last reset (view " << w << ")";

                // No block in flight at either take: the take is exactly the largest block peak
                // since the one before.
                if (previousCompleted == previousStarted && t.completedBefore == t.startedAfter)
                {
                    ASSERT_EQ (t.value, atLeast) << "view " << w;
                    ++exact;
                }

                previousCompleted = t.completedBefore;
                previousStarted = t.startedAfter;
            }

            EXPECT_GT (exact, 0) << "view " << w;
        }
    }
}
