// SPDX-License-Identifier: AGPL-3.0-or-later
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace
{
// At 48 kHz a 997 Hz sine shares no factor with the sample rate, so its sample positions do not
// repeat within a block. Over the default 4800 samples, about 99.7 cycles, some of them land very
// close to the crest, which is why the tests can expect the amplitude itself within a small
// tolerance.
std::vector<float> sineBlock (float amplitude, size_t n = 4800)
{
    std::vector<float> v (n);

    for (size_t i = 0; i < n; ++i)
        v[i] = amplitude * (float) std::sin (2.0 * 3.14159265358979323846 * 997.0 * (double) i / 48000.0);

    return v;
}
} // namespace

// One processed block raises three separate stores: the editor's peak and the embedded view's peak
// for each channel, and one maximum shared by both channels. A view takes its peak by exchanging
// it for zero, which must not disturb the other stores.
TEST (MeterHandOff, EachViewTakesItsOwnPeaksAndShareTheMaximum)
{
    ProcessorHarness h;
    auto& p = h.processor;
    std::vector<std::vector<float>> loud { sineBlock (1.0f), sineBlock (1.0f) };
    h.process (loud);

    EXPECT_NEAR (p.maxPeak.load(), 1.0f, 0.002f);

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_NEAR (p.editorPeak[c].load(), 1.0f, 0.002f);
        EXPECT_NEAR (p.embedPeak[c].load(), 1.0f, 0.002f);
    }

    // Reading and clearing have to be one atomic step. With a load followed by a store of zero, a
    // peak raised between the two would be lost.
    const float taken = p.editorPeak[0].exchange (0.0f);
    EXPECT_NEAR (taken, 1.0f, 0.002f);
    EXPECT_NEAR (p.embedPeak[0].load(), 1.0f, 0.002f) << "the mixer view keeps its own peak";

    // A quieter block raises neither the maximum nor a peak nobody has read yet. (prepareToPlay
    // clears the detectors' history, so the loud block's tail does not reach into it.)
    p.prepareToPlay (48000.0, 512);
    const float maxBefore = p.maxPeak.load();
    const float embedBefore = p.embedPeak[1].load();
    std::vector<std::vector<float>> quiet { sineBlock (0.25f), sineBlock (0.25f) };
    h.process (quiet);
    // Exact equality is meant here: a lower peak must leave the stored value as it was, not write
    // a nearby one.
    EXPECT_EQ (p.maxPeak.load(), maxBefore);
    EXPECT_EQ (p.embedPeak[1].load(), embedBefore);
    EXPECT_NEAR (p.editorPeak[0].load(), 0.25f, 0.002f) << "the taken channel starts again";
}

// The maximum covers both channels, so after the reset it takes the louder one: 0.5 from the left,
// not 0.25 from the right. The detectors are prepared again before the quiet block, because the
// tail of the loud one would otherwise count towards the new maximum.
TEST (MeterHandOff, ResetMaximumTakesTheNextBlocksPeak)
{
    ProcessorHarness h;
    std::vector<std::vector<float>> loud { sineBlock (1.0f), sineBlock (1.0f) };
    h.process (loud);
    h.processor.maxPeak.exchange (0.0f);
    h.processor.prepareToPlay (48000.0, 512);

    std::vector<std::vector<float>> quiet { sineBlock (0.5f), sineBlock (0.25f) };
    h.process (quiet);
    EXPECT_NEAR (h.processor.maxPeak.load(), 0.5f, 0.001f);
}

TEST (MeterHandOff, MonoInsertRaisesOnlyChannelZero)
{
    ProcessorHarness h (1);
    std::vector<std::vector<float>> block { sineBlock (0.7f) };
    h.process (block);
    EXPECT_NEAR (h.processor.editorPeak[0].load(), 0.7f, 0.002f);
    EXPECT_EQ (h.processor.editorPeak[1].load(), 0.0f);
    EXPECT_EQ (h.processor.embedPeak[1].load(), 0.0f);
}

TEST (MeterHandOff, MeasuresTheOutputAfterTheGainStage)
{
    KavroAudioProcessor p;
    // Set before prepareToPlay, so the gain holds from the first sample. If it ramped down from 0
    // dB instead, the early samples would be louder and the maximum would end above the expected
    // 0.1, which is -20 dB.
    ProcessorHarness::set (&p.trimParam, -20.0f);
    p.prepareToPlay (48000.0, 4800);
    auto l = sineBlock (1.0f), r = sineBlock (1.0f);
    float* chans[] = { l.data(), r.data() };
    juce::AudioBuffer<float> buffer (chans, 2, 4800);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_NEAR (p.maxPeak.load(), 0.1f, 0.0005f);
}

TEST (MeterHandOff, PrepareKeepsPeaksButClearsDetectorHistory)
{
    ProcessorHarness h;
    std::vector<std::vector<float>> impulseAtEnd { std::vector<float> (8, 0.0f), std::vector<float> (8, 0.0f) };
    // The impulse sits on the last sample, so most of the detector's response to it is still to
    // come when the block ends. That leaves history for prepareToPlay to clear.
    impulseAtEnd[0][7] = 0.5f;
    h.process (impulseAtEnd);
    const float before = h.processor.editorPeak[0].load();
    EXPECT_GT (before, 0.0f);

    h.processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (h.processor.editorPeak[0].load(), before);
    // The right channel was silent, so the shared maximum equals the left channel's peak.
    EXPECT_EQ (h.processor.maxPeak.load(), before);

    // Without the reset, the impulse still in the history would now read 0.5 × 0.972.
    h.processor.editorPeak[0].exchange (0.0f);
    std::vector<std::vector<float>> silence { std::vector<float> (8, 0.0f), std::vector<float> (8, 0.0f) };
    h.process (silence);
    EXPECT_EQ (h.processor.editorPeak[0].load(), 0.0f);
}

// An infinite sample must not reach the views as infinity. It counts as 1000000, scaled by the
// same 0.972 factor as the impulse in the test above, which gives a finite 972167.96875. The other
// channel has to stay at zero.
TEST (MeterHandOff, NonFiniteOutputShowsAsHugeOverload)
{
    ProcessorHarness h;
    std::vector<std::vector<float>> block { std::vector<float> (16, 0.0f), std::vector<float> (16, 0.0f) };
    block[1][3] = std::numeric_limits<float>::infinity();
    h.process (block);
    EXPECT_EQ (h.processor.editorPeak[1].load(), (float) (1000000.0 * 0.97216796875));
    EXPECT_EQ (h.processor.editorPeak[0].load(), 0.0f);
}

TEST (RaisePeak, OnlyEverRaisesAndRefusesNaN)
{
    std::atomic<float> shared { 0.5f };
    KavroAudioProcessor::raisePeak (shared, 0.25f);
    EXPECT_EQ (shared.load(), 0.5f);
    // NaN must not get in: comparisons with it are false, so a stored NaN could stop later peaks
    // from replacing it. Infinity is accepted below because it is ordered above the finite values.
    KavroAudioProcessor::raisePeak (shared, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (shared.load(), 0.5f);
    KavroAudioProcessor::raisePeak (shared, 0.75f);
    EXPECT_EQ (shared.load(), 0.75f);
    KavroAudioProcessor::raisePeak (shared, std::numeric_limits<float>::infinity());
    EXPECT_EQ (shared.load(), std::numeric_limits<float>::infinity());
}

TEST (RaisePeak, ConcurrentRaisersAndAReaderLoseNoPeak)
{
    // Four producers raise distinct values while a consumer keeps taking the value; the
    // largest value taken or left behind must be the largest value raised.
    std::atomic<float> shared { 0.0f };
    std::atomic<float> largestTaken { 0.0f };
    std::atomic<bool> stop { false };

    std::thread consumer ([&]
                          {
        // The consumer is the only thread that writes largestTaken. Each pass empties the shared
        // value, so the producers often have to raise it from zero again.
        while (! stop.load())
            KavroAudioProcessor::raisePeak (largestTaken, shared.exchange (0.0f)); });

    std::vector<std::thread> producers;

    for (int t = 0; t < 4; ++t)
        producers.emplace_back ([&shared, t]
                                {
            // Each producer owns one remainder modulo 4, so no two threads raise the same value.
            // The values stay below 80000, where a float holds whole numbers exactly, and the
            // final comparison can be exact.
            for (int i = 0; i < 20000; ++i)
                KavroAudioProcessor::raisePeak (shared, (float) (i * 4 + t)); });

    for (auto& p : producers)
        p.join();

    // Stopped only after the producers have joined. The consumer may leave its loop without a last
    // take, so the largest value can be in either variable and the check looks at both.
    stop = true;
    consumer.join();
    EXPECT_EQ (std::max (largestTaken.load(), shared.load()), (float) (19999 * 4 + 3));
}
