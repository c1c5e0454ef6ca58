// SPDX-License-Identifier: AGPL-3.0-or-later
// The built bundles' windows opened and closed fifty times in a row through the framework's
// hosting, on a virtual screen, while another thread plays audio through the plug-in and moves
// its parameters, as a user clicking an insert open and shut during playback would. Nothing may
// crash, no window may be left behind, and the executable is linked with the leak sanitizer,
// so memory lost by the plug-in or the hosting fails the run at exit.
// It skips itself unless KAVRO_TEST_ON_SCREEN is set: ctest runs it under xvfb-run.
#include "support/GainLaw.h"
#include "support/HostedPlugin.h"
#include "support/MessagePump.h"
#include "support/XScreen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace
{
constexpr int cycles = 50;

/** Plays noise through the plug-in on its own thread, with every parameter moving every block,
    until stopped; remembers whether anything but finite samples came out. */
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& p)
        : plugin (p), thread ([this]
                              { run(); }) {}

    ~AudioThread() { stopAndJoin(); }

    void stopAndJoin()
    {
        stop = true;

        if (thread.joinable())
            thread.join();
    }

    int blocks() const { return blocksDone.load(); }
    bool allFinite() const { return finite.load(); }

private:
    void run()
    {
        std::minstd_rand random (5);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        juce::AudioBuffer<float> buffer (2, HostedPlugin::blockSize);
        juce::MidiBuffer midi;

        while (! stop.load())
        {
            for (auto* param : plugin.getParameters())
                param->setValue (unit (random));

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, 2.0f * unit (random) - 1.0f);

            plugin.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        finite = false;

            ++blocksDone;

            // About real time for 512 samples at 48 kHz, so the message thread gets its share.
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stop { false }, finite { true };
    std::atomic<int> blocksDone { 0 };
    std::thread thread;
};

class HostEditorTorture : public ::testing::TestWithParam<FormatUnderTest>
{
};
} // namespace

TEST_P (HostEditorTorture, EditorOpensAndClosesFiftyTimesWhileAudioRuns)
{
    if (! xscreen::available())
        GTEST_SKIP() << "on-screen test: ctest runs it under xvfb-run (torture.host_editor_on_screen)";

    xscreen::prepare();

    HostedPlugin hosted (GetParam());
    ASSERT_TRUE (hosted.isLoaded()) << hosted.getError();
    ASSERT_TRUE (hosted.prepare (2));
    auto& plugin = hosted.get();

    if (! plugin.hasEditor())
        GTEST_SKIP() << "the framework's " << GetParam().label << " hosting offers no editor for this bundle";

    AudioThread audio (plugin);

    // Window sizes a host may ask for; the plug-in keeps its own 5 : 3 shape inside them.
    const juce::Point<int> sizes[] = { { 500, 300 }, { 700, 420 }, { 1000, 600 }, { 400, 240 } };
    int windowsAfterFirstClose = -1;

    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle));
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            ASSERT_EQ (plugin.getActiveEditor(), editor.get());

            editor->setTopLeftPosition (10 + cycle, 10 + cycle);
            editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            editor->setVisible (true);
            ASSERT_TRUE (testsupport::pumpUntil (5000, [&]
                                                 { return editor->isShowing(); }));

            // Long enough for the plug-in to paint and for its meter timer to tick a few times.
            const auto size = sizes[cycle % (int) std::size (sizes)];
            editor->setSize (size.x, size.y);
            testsupport::pumpUntil (cycle % 10 == 0 ? 150 : 40);

            editor->removeFromDesktop();
        }

        testsupport::pumpUntil (20);
        ASSERT_EQ (plugin.getActiveEditor(), nullptr);

        if (cycle == 0)
            windowsAfterFirstClose = xscreen::countWindows();
    }

    testsupport::pumpUntil (200);

    // The first open may leave windows the framework keeps for the process (its message
    // window, for one); after that, every window opened is gone again.
    EXPECT_LE (xscreen::countWindows(), windowsAfterFirstClose);

    audio.stopAndJoin();
    EXPECT_TRUE (audio.allFinite()) << "a non-finite sample came out";
    EXPECT_GT (audio.blocks(), cycles);

    // The plug-in is still whole: settings take effect as before.
    hosted.setBypassed (false);
    hosted.apply ({ -6.0f, false, false, false, 0.0f });
    hosted.settle();
    std::vector<std::vector<float>> signal { std::vector<float> (512, 0.5f), std::vector<float> (512, -0.25f) };
    hosted.process (signal);
    EXPECT_EQ (signal[0][511], (float) (0.5 * testsupport::decibelsToGain (-6.0)));
    EXPECT_EQ (signal[1][511], (float) (-0.25 * testsupport::decibelsToGain (-6.0)));
}

INSTANTIATE_TEST_SUITE_P (Formats, HostEditorTorture, ::testing::ValuesIn (builtFormats()), formatLabel);
