// SPDX-License-Identifier: AGPL-3.0-or-later
#include "support/GainLaw.h"
#include "support/Noise.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using testsupport::noise;

TEST (Processor, ReportsItsFixedProperties)
{
    KavroAudioProcessor p;
    EXPECT_EQ (p.getName(), "KAVRO");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // There is a single program, so choosing another index has to be ignored rather than stored.
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_EQ (p.getProgramName (7), "");
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    // With no bypass parameter of the plug-in's own, bypassing is left to the host and the plug-in
    // wrapper.
    EXPECT_EQ (p.getBypassParameter(), nullptr);
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST (Processor, AcceptsOnlyMatchingMonoOrStereo)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };

    KavroAudioProcessor p;

    // Equal input and output are not enough: 5.1 to 5.1 and disabled to disabled both match but
    // are refused. Mono to stereo is refused although each layout is accepted on its own.
    for (const auto& c : { Case { Set::mono(), Set::mono(), true }, Case { Set::stereo(), Set::stereo(), true }, Case { Set::mono(), Set::stereo(), false }, Case { Set::stereo(), Set::mono(), false }, Case { Set::create5point1(), Set::create5point1(), false }, Case { Set::stereo(), Set::disabled(), false }, Case { Set::disabled(), Set::disabled(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Processor, DefaultsPassAudioBitExact)
{
    ProcessorHarness h;
    std::vector<std::vector<float>> block { noise (512, 1), noise (512, 2) };
    // A NaN and the smallest denormal are planted because arithmetic could alter them: a
    // multiplication can change a NaN's bits, and with flush-to-zero on it would turn the denormal
    // into zero.
    block[0][3] = std::numeric_limits<float>::quiet_NaN();
    block[1][4] = std::numeric_limits<float>::denorm_min();
    const auto original = block;
    h.process (block);
    // Compared as bytes, because a NaN is not equal to itself and because 0.0 and -0.0 compare as
    // equal although their bits differ.
    EXPECT_EQ (std::memcmp (block[0].data(), original[0].data(), 512 * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (block[1].data(), original[1].data(), 512 * sizeof (float)), 0);
}

TEST (Processor, TrimSetBeforePrepareAppliesExactlyWithoutRamp)
{
    KavroAudioProcessor p;
    // The order matters: settings made before prepareToPlay are the starting point, so there is
    // nothing to ramp from.
    ProcessorHarness::set (&p.trimParam, -6.0f);
    p.prepareToPlay (44100.0, 256);

    auto in = noise (256, 3);
    auto l = in, r = in;
    float* chans[] = { l.data(), r.data() };
    juce::AudioBuffer<float> buffer (chans, 2, 256);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    const double gain = testsupport::decibelsToGain (-6.0);

    for (size_t i = 0; i < in.size(); ++i)
    {
        // The expected value is computed in double and rounded to float once. Exact equality from
        // index 0 on rules out both a ramp and a gain that was first rounded to float in a way
        // that changes the result.
        ASSERT_EQ (l[i], (float) ((double) in[i] * gain)) << i;
        ASSERT_EQ (r[i], (float) ((double) in[i] * gain)) << i;
    }
}

TEST (Processor, ParameterChangesRampOverTwentyMilliseconds)
{
    ProcessorHarness h (2, 96000.0);
    std::vector<std::vector<float>> first { std::vector<float> (16, 1.0f), std::vector<float> (16, 1.0f) };
    // The first block with samples takes the settings over at once. It has to be played before the
    // polarity changes, or the flip would happen without a ramp.
    h.process (first);
    ProcessorHarness::set (&h.processor.invLParam, 1.0f);
    std::vector<std::vector<float>> block { std::vector<float> (2048, 1.0f), std::vector<float> (2048, 1.0f) };
    h.process (block);

    // A polarity flip fades through silence over 1920 samples at 96 kHz.
    EXPECT_GT (block[0][0], 0.99f);
    // The gain travels from 1 to -1 in 1920 steps (96000 × 0.02). Index 959 is step 960, the
    // halfway point, so the gain is about zero. Index 1918 is one step short of the end, and index
    // 1919 must land on exactly -1, with no rounding left over. The right channel is not inverted
    // and stays at 1 throughout.
    EXPECT_NEAR (block[0][959], 0.0f, 1.0e-3f);
    EXPECT_GT (block[0][1918], -1.0f);
    EXPECT_EQ (block[0][1919], -1.0f);
    EXPECT_EQ (block[1][2000], 1.0f);
}

TEST (Processor, MonoBalanceAndPolarityThroughTheProcessor)
{
    struct Case
    {
        const char* name;
        float trim, balance;
        bool invL, invR, mono;
        float inL, inR, outL, outR;
    };

    // Balance only turns the other side down: +50 halves the left, 0.8 to 0.4, and leaves the
    // right alone; -100 silences the right. Mono is the average of both sides, (1 + 0) / 2 = 0.5.
    // The last case fixes the order: polarity comes before the sum, so (-0.3 + 0.3) / 2 = 0 on
    // both sides. Inverting after the sum would give -0.3 on the left.
    for (const auto& c : { Case { "balance+50", 0, 50, false, false, false, 0.8f, 0.8f, 0.4f, 0.8f },
                           Case { "balance-100", 0, -100, false, false, false, 0.8f, 0.8f, 0.8f, 0.0f },
                           Case { "invR", 0, 0, false, true, false, 0.5f, 0.5f, 0.5f, -0.5f },
                           Case { "mono", 0, 0, false, false, true, 1.0f, 0.0f, 0.5f, 0.5f },
                           Case { "monoInvL", 0, 0, true, false, true, 0.3f, 0.3f, 0.0f, 0.0f } })
    {
        SCOPED_TRACE (c.name);
        KavroAudioProcessor p;
        ProcessorHarness::set (&p.trimParam, c.trim);
        ProcessorHarness::set (&p.balanceParam, c.balance);
        ProcessorHarness::set (&p.invLParam, c.invL ? 1.0f : 0.0f);
        ProcessorHarness::set (&p.invRParam, c.invR ? 1.0f : 0.0f);
        ProcessorHarness::set (&p.monoParam, c.mono ? 1.0f : 0.0f);
        p.prepareToPlay (48000.0, 16);

        std::vector<float> l (16, c.inL), r (16, c.inR);
        float* chans[] = { l.data(), r.data() };
        juce::AudioBuffer<float> buffer (chans, 2, 16);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        // Sixteen samples are far fewer than the 960 of a ramp at 48 kHz, so the last one has its
        // final value only because the settings were in place before prepareToPlay.
        EXPECT_EQ (l[15], c.outL);
        EXPECT_EQ (r[15], c.outR);
    }
}

TEST (Processor, MonoInsertRunsOneChannel)
{
    ProcessorHarness h (1);
    EXPECT_EQ (h.processor.getTotalNumInputChannels(), 1);
    EXPECT_EQ (h.processor.getGainStage().getChannelMode(), 1);

    // Right-side settings do nothing on one channel: the sample stays bit-exact.
    ProcessorHarness::set (&h.processor.invRParam, 1.0f);
    ProcessorHarness::set (&h.processor.monoParam, 1.0f);
    ProcessorHarness::set (&h.processor.balanceParam, -100.0f);
    std::vector<std::vector<float>> block { noise (300, 4) };
    const auto original = block;
    h.process (block);
    // The block went in as noise, so a polarity flip, a halving by mono or a silenced side would
    // show up here.
    EXPECT_EQ (block, original);
}

TEST (Processor, SampleRateZeroFallsBackTo48k)
{
    ProcessorHarness h (2, 0.0);
    EXPECT_EQ (h.processor.getGainStage().getSampleRate(), 48000.0);
    // 20 ms at the fallback rate: 48000 × 0.02 = 960. Taken from a rate of 0, the ramp would have
    // no length.
    EXPECT_EQ (h.processor.getGainStage().getRampLength(), 960);
}

TEST (Processor, ZeroChannelBlockDoesNothingAtAll)
{
    ProcessorHarness h;
    // Changed after the harness has prepared the processor, so the gain stage still holds the
    // default trim of 0. It would show -6 if the block had got as far as reading the parameters.
    ProcessorHarness::set (&h.processor.trimParam, -6.0f);
    std::vector<std::vector<float>> none;
    h.process (none);
    EXPECT_EQ (h.processor.getGainStage().getTrim(), 0.0f) << "not even the parameters are read";
    EXPECT_EQ (h.processor.maxPeak.load(), 0.0f);
}

// Some hosts send an empty block before the first real one. It reads the parameters but
// plays nothing, so the first block with samples still starts at the settings without a ramp.
TEST (Processor, ZeroSampleBlockReadsParametersAndLeavesTheSnapToTheFirstRealBlock)
{
    ProcessorHarness h;
    std::vector<std::vector<float>> empty { {}, {} };
    h.process (empty);
    ProcessorHarness::set (&h.processor.trimParam, -6.0f);
    // The first empty block read the defaults; this one reads the changed trim and sets up a ramp
    // towards it. With no samples to play, none of its 960 steps is used.
    h.process (empty);
    EXPECT_EQ (h.processor.getGainStage().getTrim(), -6.0f);
    EXPECT_EQ (h.processor.getGainStage().getRampRemaining(), 960);
    EXPECT_EQ (h.processor.maxPeak.load(), 0.0f);

    std::vector<std::vector<float>> block { std::vector<float> (64, 0.5f), std::vector<float> (64, 0.5f) };
    h.process (block);
    // Already at full -6 dB on the first sample: the first block with samples drops the waiting
    // ramp and takes the target directly.
    EXPECT_EQ (block[0][0], (float) (0.5 * testsupport::decibelsToGain (-6.0)));
    EXPECT_EQ (h.processor.getGainStage().getRampRemaining(), 0);
}

TEST (Processor, ChannelsBeyondTheSecondPassUnchanged)
{
    KavroAudioProcessor p;
    ProcessorHarness::set (&p.trimParam, -12.0f);
    p.prepareToPlay (48000.0, 64);
    std::vector<float> a (64, 0.5f), b (64, 0.5f), c (64, 0.5f);
    float* chans[] = { a.data(), b.data(), c.data() };
    // Three channels go into an instance set up for two. The gain works on the first two, and the
    // third has to come back exactly as it was.
    juce::AudioBuffer<float> buffer (chans, 3, 64);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_LT (a[0], 0.5f);
    EXPECT_LT (b[0], 0.5f);
    EXPECT_EQ (c, std::vector<float> (64, 0.5f));
}

TEST (Processor, OneChannelBlockOnStereoInstanceNeverTouchesASecond)
{
    ProcessorHarness h;
    ProcessorHarness::set (&h.processor.trimParam, -6.0f);
    // The block carries fewer channels than the instance was prepared for, so the channel count
    // has to come from the block. 2000 samples also outlast a 960-sample ramp, so the last one is
    // at the final gain.
    std::vector<std::vector<float>> one { std::vector<float> (2000, 1.0f) };
    h.process (one);
    EXPECT_EQ (one[0][1999], (float) testsupport::decibelsToGain (-6.0));
}

TEST (Processor, SettingsRestoredAfterPrepareApplyFromTheFirstSample)
{
    // A host that prepares once and restores the session afterwards must not hear a fade
    // from the defaults to the saved settings.
    KavroAudioProcessor saved;
    ProcessorHarness::set (&saved.trimParam, -24.0f);
    ProcessorHarness::set (&saved.invRParam, 1.0f);
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    ProcessorHarness h;
    // The restore comes after prepareToPlay but before a sample has played, so it still counts as
    // the starting point and not as a change to ramp to.
    h.processor.setStateInformation (state.getData(), (int) state.getSize());
    std::vector<std::vector<float>> block { noise (64, 8), noise (64, 9) };
    const auto in = block;
    h.process (block);

    const double gain = testsupport::decibelsToGain (-24.0);

    for (size_t i = 0; i < 64; ++i)
    {
        ASSERT_EQ (block[0][i], (float) ((double) in[0][i] * gain)) << i;
        // The negative gain shows that the right channel's polarity was restored along with the
        // trim.
        ASSERT_EQ (block[1][i], (float) ((double) in[1][i] * -gain)) << i;
    }

    // From then on, changes ramp again.
    ProcessorHarness::set (&h.processor.trimParam, 0.0f);
    h.process (block);
    // The ramp starts with this block at 960 steps and uses one per sample, so 896 remain after 64
    // samples.
    EXPECT_EQ (h.processor.getGainStage().getRampRemaining(), 960 - 64);
}
