// SPDX-License-Identifier: AGPL-3.0-or-later
// The built VST3 and LV2 bundles as the framework's hosting sees them: identity, the five
// parameters, layouts, audio and session state. Every test runs once per format.
#include "support/HostedPlugin.h"
#include "support/GainLaw.h"
#include "support/Noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace
{
using Channels = std::vector<std::vector<float>>;
using testsupport::noise;

/** The gain law in double precision (support/GainLaw.h), applied to whole channels. */
struct Matrix
{
    std::array<double, 4> m { 1.0, 0.0, 0.0, 1.0 };

    static Matrix of (const Settings& s, int numChannels)
    {
        return { testsupport::gainLaw (s.trim, s.balance, s.invL, s.invR, s.mono, numChannels) };
    }

    Channels applyTo (const Channels& in) const
    {
        Channels out = in;

        for (size_t i = 0; i < in[0].size(); ++i)
        {
            if (in.size() == 1)
            {
                out[0][i] = (float) ((double) in[0][i] * m[0]);
                continue;
            }

            const auto both = testsupport::applyGainLaw (m, in[0][i], in[1][i]);
            out[0][i] = both[0];
            out[1][i] = both[1];
        }

        return out;
    }
};

/** Index of the first sample where the two differ in value, or -1. */
long firstMismatch (const std::vector<float>& actual, const std::vector<float>& expected)
{
    for (size_t i = 0; i < expected.size(); ++i)
        if (! (actual[i] == expected[i]))
            return (long) i;

    return -1;
}

bool bitIdentical (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

/** Index of the first sample whose bits differ (NaNs, zeros' signs and denormals count), or -1. */
long firstBitDifference (const std::vector<float>& actual, const std::vector<float>& expected)
{
    for (size_t i = 0; i < expected.size(); ++i)
        if (i >= actual.size() || std::memcmp (&actual[i], &expected[i], sizeof (float)) != 0)
            return (long) i;

    return -1;
}

/** The samples [start, start + length) of every channel. */
Channels slice (const Channels& in, size_t start, size_t length)
{
    Channels out;

    for (const auto& channel : in)
        out.emplace_back (channel.begin() + (std::ptrdiff_t) start, channel.begin() + (std::ptrdiff_t) (start + length));

    return out;
}

void append (Channels& to, const Channels& more)
{
    for (size_t ch = 0; ch < to.size(); ++ch)
        to[ch].insert (to[ch].end(), more[ch].begin(), more[ch].end());
}

/** A setting change ramps over 20 ms: 960 samples at 48 kHz. */
constexpr int rampAt48k = 960;

juce::AudioChannelSet setFor (int numChannels)
{
    switch (numChannels)
    {
        case 1:
            return juce::AudioChannelSet::mono();
        case 2:
            return juce::AudioChannelSet::stereo();
        default:
            return juce::AudioChannelSet::create5point1();
    }
}

class HostedPluginTest : public ::testing::TestWithParam<FormatUnderTest>
{
protected:
    void SetUp() override
    {
        plugin = std::make_unique<HostedPlugin> (GetParam());
        ASSERT_TRUE (plugin->isLoaded()) << plugin->getError();
    }

    std::unique_ptr<HostedPlugin> plugin;
};

//==============================================================================
TEST_P (HostedPluginTest, ReportsItsIdentity)
{
    auto& p = plugin->get();
    const auto desc = p.getPluginDescription();

    EXPECT_EQ (p.getName(), "KAVRO");
    EXPECT_EQ (desc.name, "KAVRO");
    EXPECT_EQ (desc.manufacturerName, "Fenrothalume");
    EXPECT_FALSE (desc.isInstrument);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);

    // LV2 descriptions carry no version string for the framework's host; the bundle's
    // version is checked with lilv (host.lv2info.description).
    if (GetParam().isVst3())
    {
        EXPECT_EQ (desc.version, "1.1.2");
    }
}

juce::String describeParameters (const juce::AudioPluginInstance& p)
{
    juce::StringArray lines;

    for (auto* param : p.getParameters())
    {
        const auto* withId = dynamic_cast<const juce::HostedAudioProcessorParameter*> (param);
        lines.add ((withId != nullptr ? withId->getParameterID() : juce::String ("?")) + " " + param->getName (64));
    }

    return lines.joinIntoString ("\n");
}

TEST_P (HostedPluginTest, OffersEachParameterUnderItsStableId)
{
    // Hosts store automation and sessions by these IDs: they must not drift between builds.
    EXPECT_TRUE (plugin->hasAllParameters()) << describeParameters (plugin->get());
}

TEST_P (HostedPluginTest, ListsTheFiveParametersThenOnlyTheWrapperBypass)
{
    ASSERT_TRUE (plugin->hasAllParameters()) << describeParameters (plugin->get());

    auto& p = plugin->get();
    const auto& all = p.getParameters();
    const auto& expected = kavroParameters();

    // A VST3 host lists the parameters in the plug-in's order. An LV2 description has no
    // order for them, and each host sorts them its own way.
    if (GetParam().isVst3())
    {
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ (all[(int) i], &plugin->parameter ((int) i)) << expected[i].id << "\n"
                                                                   << describeParameters (p);
    }

    // Apart from the five, only the bypass switch that the format wrapper adds.
    EXPECT_EQ (all.size(), (int) expected.size() + 1) << describeParameters (p);
    EXPECT_NE (p.getBypassParameter(), nullptr);

    std::vector<const juce::AudioProcessorParameter*> ours;

    for (size_t i = 0; i < expected.size(); ++i)
        ours.push_back (&plugin->parameter ((int) i));

    for (auto* param : all)
    {
        if (std::find (ours.begin(), ours.end(), param) == ours.end())
        {
            EXPECT_EQ (param, p.getBypassParameter()) << param->getName (64);
        }
    }
}

TEST_P (HostedPluginTest, ShowsNamesRangesAndDefaultsAsDeclared)
{
    ASSERT_TRUE (plugin->hasAllParameters()) << describeParameters (plugin->get());

    for (size_t i = 0; i < kavroParameters().size(); ++i)
    {
        const auto& expected = kavroParameters()[i];
        SCOPED_TRACE (expected.id);
        auto& hosted = plugin->parameter ((int) i);
        const auto name = hosted.getName (64);

        // The process runs in English with no settings file, so a VST3 controller built now
        // names the polarity switches in English. An LV2 host reads the names from the
        // bundle's description, which is written when the bundle is built, in the language
        // of the machine that built it: there either name of the pair is right.
        if (GetParam().isVst3())
        {
            EXPECT_EQ (name, expected.englishName);
        }
        else
        {
            EXPECT_TRUE (name == expected.englishName || name == expected.spanishName) << name;
        }

        EXPECT_FLOAT_EQ (hosted.getDefaultValue(), (expected.defaultValue - expected.minimum) / (expected.maximum - expected.minimum));
        EXPECT_FLOAT_EQ (hosted.getValue(), hosted.getDefaultValue());

        if (expected.isSwitch)
        {
            EXPECT_TRUE (hosted.isDiscrete());
            EXPECT_EQ (hosted.getNumSteps(), 2);
            EXPECT_EQ (hosted.getText (0.0f, 32), "Off");
            EXPECT_EQ (hosted.getText (1.0f, 32), "On");
        }
        else
        {
            EXPECT_FALSE (hosted.isDiscrete());
            EXPECT_FLOAT_EQ (hosted.getText (0.0f, 32).getFloatValue(), expected.minimum);
            EXPECT_FLOAT_EQ (hosted.getText (1.0f, 32).getFloatValue(), expected.maximum);
            EXPECT_FLOAT_EQ (hosted.getText (hosted.getDefaultValue(), 32).getFloatValue(), expected.defaultValue);
        }
    }

    // Both polarity names come from the same language.
    EXPECT_EQ (plugin->parameter (invLIndex).getName (64).dropLastCharacters (1),
               plugin->parameter (invRIndex).getName (64).dropLastCharacters (1));
}

struct TextCase
{
    int index; // ParameterIndex
    float normalised;
    const char* text; // what a VST3 host shows, the framework's default for the declaration
};

TEST_P (HostedPluginTest, ShowsValuesAsTextTheFrameworksDefaultWay)
{
    ASSERT_TRUE (plugin->hasAllParameters()) << describeParameters (plugin->get());

    // The five as declared, with the framework's own value-to-text and text-to-value.
    const juce::AudioParameterFloat trim { juce::ParameterID { "trim", 1 }, "Trim", { -24.0f, 24.0f, 0.01f }, 0.0f, juce::AudioParameterFloatAttributes().withLabel ("dB") };
    const juce::AudioParameterBool onOff { juce::ParameterID { "invL", 1 }, "Polarity L", false };
    const juce::AudioParameterFloat balance { juce::ParameterID { "balance", 1 }, "Balance", { -100.0f, 100.0f, 1.0f }, 0.0f };
    const juce::AudioProcessorParameter* const declared[] = { &trim, &onOff, &onOff, &onOff, &balance };

    const TextCase cases[] = {
        { trimIndex, 0.0f, "-24.00" },
        { trimIndex, 0.375f, "-6.00" },
        { trimIndex, 0.5f, "0.00" },
        { trimIndex, 0.5729167f, "3.50" },
        { trimIndex, 0.123456f, "-18.07" },
        { trimIndex, 1.0f, "24.00" },
        { invLIndex, 0.0f, "Off" },
        { invLIndex, 0.25f, "Off" },
        { invLIndex, 0.75f, "On" },
        { invLIndex, 1.0f, "On" },
        { invRIndex, 0.0f, "Off" },
        { invRIndex, 1.0f, "On" },
        { monoIndex, 0.0f, "Off" },
        { monoIndex, 1.0f, "On" },
        { balanceIndex, 0.0f, "-100" },
        { balanceIndex, 0.5f, "0" },
        { balanceIndex, 0.625f, "25" },
        { balanceIndex, 0.7551f, "51" },
        { balanceIndex, 1.0f, "100" },
    };

    for (const auto& c : cases)
    {
        const auto& expected = kavroParameters()[(size_t) c.index];
        SCOPED_TRACE (std::string (expected.id) + " at " + std::to_string (c.normalised));
        const auto& hosted = plugin->parameter (c.index);
        const auto* reference = declared[c.index];

        ASSERT_EQ (reference->getText (c.normalised, 64), c.text) << "the table is not the framework's default";

        // A VST3 host asks the plug-in for the text. An LV2 host makes it itself: the bundle's
        // description names the switch positions, and numbers are the host's own.
        if (GetParam().isVst3() || expected.isSwitch)
        {
            EXPECT_EQ (hosted.getText (c.normalised, 64), c.text);
        }
        else
        {
            // Within half a step: the host does not snap to the steps.
            const auto* ranged = dynamic_cast<const juce::AudioParameterFloat*> (reference);
            EXPECT_NEAR (hosted.getText (c.normalised, 64).getFloatValue(), juce::String (c.text).getFloatValue(), 0.5f * ranged->range.interval);
        }

        // Typing the text back gives the same value as the framework's own parameter.
        EXPECT_NEAR (hosted.getValueForText (c.text), reference->getValueForText (c.text), 1.0e-6f);
    }

    // The unit travels with a VST3 parameter; the framework's LV2 host shows none.
    if (GetParam().isVst3())
    {
        for (size_t i = 0; i < kavroParameters().size(); ++i)
            EXPECT_EQ (plugin->parameter ((int) i).getLabel(), declared[i]->getLabel()) << kavroParameters()[i].id;

        EXPECT_EQ (plugin->parameter (trimIndex).getLabel(), "dB");
    }
}

//==============================================================================
struct LayoutCase
{
    int in, out;
    bool mono; // accepted only where the format offers mono
    bool accepted;
};

TEST_P (HostedPluginTest, AcceptsOnlyMonoToMonoAndStereoToStereo)
{
    const LayoutCase cases[] = {
        { 1, 1, true, true },
        { 2, 2, false, true },
        { 1, 2, false, false },
        { 2, 1, false, false },
        { 6, 6, false, false },
    };

    // A disabled bus is left out: VST3 hosts switch buses on and off separately from the
    // layout, and the framework's wrapper then keeps the processor's own buses.

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (setFor (c.in));
        layout.outputBuses.add (setFor (c.out));

        const bool expected = c.accepted && (! c.mono || GetParam().offersMono);
        EXPECT_EQ (plugin->get().checkBusesLayoutSupported (layout), expected) << c.in << " → " << c.out;
    }
}

//==============================================================================
TEST_P (HostedPluginTest, PassesAudioBitExactlyAtDefaults)
{
    ASSERT_TRUE (plugin->prepare (2));

    auto in = noise (2, 4096, 1);
    const float specials[] = { std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::denorm_min(),
                               -1.0e-40f,
                               -0.0f,
                               1.0e30f,
                               -1.0f,
                               1.0f };

    for (size_t i = 0; i < std::size (specials); ++i)
    {
        in[0][100 + i * 37] = specials[i];
        in[1][1000 + i * 53] = specials[i];
    }

    auto out = in;
    plugin->process (out);

    EXPECT_TRUE (bitIdentical (out[0], in[0]));
    EXPECT_TRUE (bitIdentical (out[1], in[1]));
}

struct GainCase
{
    const char* label;
    int channels;
    Settings settings; // what the host sets
    Settings expected; // what the plug-in must apply
};

TEST_P (HostedPluginTest, AppliesExactGainsOnceSettled)
{
    const GainCase cases[] = {
        { "trim −6 dB", 2, { -6.0f }, { -6.0f } },
        { "trim between steps snaps", 2, { -6.004f }, { -6.0f } },
        { "trim +24 dB", 2, { 24.0f }, { 24.0f } },
        { "trim −24 dB", 2, { -24.0f }, { -24.0f } },
        { "polarity L", 2, { 0.0f, true }, { 0.0f, true } },
        { "polarity R", 2, { 0.0f, false, true }, { 0.0f, false, true } },
        { "mono", 2, { 0.0f, false, false, true }, { 0.0f, false, false, true } },
        { "mono after polarity L", 2, { 0.0f, true, false, true }, { 0.0f, true, false, true } },
        { "balance +50", 2, { 0.0f, false, false, false, 50.0f }, { 0.0f, false, false, false, 50.0f } },
        { "balance −100", 2, { 0.0f, false, false, false, -100.0f }, { 0.0f, false, false, false, -100.0f } },
        { "everything at once", 2, { -6.0f, false, true, true, 25.0f }, { -6.0f, false, true, true, 25.0f } },
        { "one channel: trim −6 dB", 1, { -6.0f }, { -6.0f } },
        { "one channel: polarity L", 1, { -3.5f, true }, { -3.5f, true } },
        { "one channel: right-side settings do nothing",
          1,
          { 0.0f, false, true, true, 100.0f },
          { 0.0f, false, true, true, 100.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        if (c.channels == 1 && ! GetParam().offersMono)
            continue;

        HostedPlugin fresh (GetParam());
        ASSERT_TRUE (fresh.isLoaded()) << fresh.getError();
        ASSERT_TRUE (fresh.prepare (c.channels));
        fresh.apply (c.settings);
        fresh.settle();

        const auto in = noise ((size_t) c.channels, 4096, 7);
        auto out = in;
        fresh.process (out);

        const auto expected = Matrix::of (c.expected, c.channels).applyTo (in);

        for (size_t ch = 0; ch < out.size(); ++ch)
        {
            const auto at = firstMismatch (out[ch], expected[ch]);
            EXPECT_EQ (at, -1) << "channel " << ch << ": " << out[ch][(size_t) std::max (at, 0L)]
                               << " instead of " << expected[ch][(size_t) std::max (at, 0L)];
        }
    }
}

TEST_P (HostedPluginTest, SoundsTheSameInEveryBlockSize)
{
    // Hosts play in blocks of any size: the output must not depend on it, neither with the
    // settings standing still nor while a ramp runs across block edges. The settings change
    // at 17 × 4096 samples, a block edge for every size here; 512 is the reference.
    const int blockSizes[] = { 512, 1, 17, 4096 };
    constexpr int changeAt = 17 * 4096;
    constexpr int total = changeAt + 4096 + 1000;
    const Settings before { -3.0f, false, true, false, 40.0f };
    const Settings after { 7.25f, true, true, true, -20.0f };
    const auto in = noise (2, total, 17);

    std::vector<Channels> outputs;

    for (const int size : blockSizes)
    {
        SCOPED_TRACE ("blocks of " + std::to_string (size));
        HostedPlugin fresh (GetParam());
        ASSERT_TRUE (fresh.isLoaded()) << fresh.getError();
        ASSERT_TRUE (fresh.prepare (2, 48000.0, size));
        fresh.apply (before);

        auto out = slice (in, 0, changeAt);
        fresh.process (out);

        fresh.apply (after);
        auto rest = slice (in, changeAt, total - changeAt);
        fresh.process (rest);
        append (out, rest);
        outputs.push_back (std::move (out));
    }

    // The reference plays what was set: the first settings from the first sample, the new
    // ones once the ramp has run, and neither while it runs.
    const auto& reference = outputs[0];
    const auto expectedBefore = Matrix::of (before, 2).applyTo (slice (in, 0, changeAt));
    const auto expectedAfter = Matrix::of (after, 2).applyTo (slice (in, changeAt + rampAt48k - 1, total - changeAt - rampAt48k + 1));

    for (size_t ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (firstMismatch (slice (reference, 0, changeAt)[ch], expectedBefore[ch]), -1) << "channel " << ch;
        EXPECT_EQ (firstMismatch (slice (reference, changeAt + rampAt48k - 1, total - changeAt - rampAt48k + 1)[ch], expectedAfter[ch]), -1)
            << "channel " << ch;
    }

    for (size_t k = 1; k < outputs.size(); ++k)
    {
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto at = firstBitDifference (outputs[k][ch], reference[ch]);
            EXPECT_EQ (at, -1) << "blocks of " << blockSizes[k] << ", channel " << ch << ": "
                               << outputs[k][ch][(size_t) std::max (at, 0L)] << " instead of "
                               << reference[ch][(size_t) std::max (at, 0L)];
        }
    }
}

TEST_P (HostedPluginTest, BlocksLongerThanAnnouncedSoundAsTheSettingsSay)
{
    // A host announced blocks of at most 64 samples and then sent 1000, 4096 and 65: the
    // plug-in plays each in full, as the settings say, without writing past what it prepared.
    ASSERT_TRUE (plugin->prepare (2, 48000.0, 64));
    const Settings settings { -6.0f, true, false, false, 30.0f };
    plugin->apply (settings);
    plugin->settle();

    for (const int length : { 1000, 4096, 65 })
    {
        SCOPED_TRACE ("a block of " + std::to_string (length));
        const auto in = noise (2, (size_t) length, (unsigned) length);
        auto out = in;
        plugin->process (out, length);
        const auto expected = Matrix::of (settings, 2).applyTo (in);

        for (size_t ch = 0; ch < 2; ++ch)
            EXPECT_EQ (firstMismatch (out[ch], expected[ch]), -1) << "channel " << ch;
    }
}

struct OneChannelCase
{
    const char* label;
    Settings playing; // before the change
    Settings changed; // what the host changes to
    bool heard; // whether a single channel hears the change
};

TEST_P (HostedPluginTest, OnOneChannelOnlyTrimAndLeftPolarityAct)
{
    if (! GetParam().offersMono)
        GTEST_SKIP() << GetParam().label << " offers stereo only";

    const Settings rightSide { 0.0f, false, true, true, 100.0f };

    const OneChannelCase cases[] = {
        { "polarity R", {}, { 0.0f, false, true }, false },
        { "mono", {}, { 0.0f, false, false, true }, false },
        { "balance +100", {}, { 0.0f, false, false, false, 100.0f }, false },
        { "balance −100", {}, { 0.0f, false, false, false, -100.0f }, false },
        { "all three at once", {}, rightSide, false },
        { "all three under trim and polarity L",
          { -6.0f, true },
          { -6.0f, true, true, true, -100.0f },
          false },
        { "trim", {}, { -6.0f }, true },
        { "polarity L", {}, { 0.0f, true }, true },
        { "trim with the right-side settings on",
          rightSide,
          { -6.0f, false, true, true, 100.0f },
          true },
        { "polarity L with the right-side settings on",
          { -6.0f, false, true, true, -50.0f },
          { -6.0f, true, true, true, -50.0f },
          true },
    };

    constexpr size_t changeAt = HostedPlugin::blockSize;
    constexpr size_t length = changeAt + 4096;
    const auto in = noise (1, length, 29);

    // Non-finite values anywhere, denormals outside the 20 ms after the change: while that
    // window runs the stage computes every sample, and with denormals flushed to zero in the
    // audio callback a denormal there may come out as zero.
    auto special = in;
    const float nonFinite[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    const float tiny[] = { std::numeric_limits<float>::denorm_min(), -1.0e-40f, -0.0f };

    for (size_t i = 0; i < std::size (nonFinite); ++i)
    {
        special[0][50 + i * 131] = nonFinite[i];
        special[0][changeAt + 3 + i * 211] = nonFinite[i];
    }

    for (size_t i = 0; i < std::size (tiny); ++i)
    {
        special[0][80 + i * 97] = tiny[i];
        special[0][changeAt + rampAt48k + 40 + i * 313] = tiny[i];
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        // Two instances with the same settings; only one of them hears the change.
        const auto play = [&] (const Channels& input, bool change) -> Channels
        {
            HostedPlugin fresh (GetParam());

            if (! fresh.isLoaded() || ! fresh.prepare (1))
            {
                ADD_FAILURE() << "no one-channel instance: " << fresh.getError();
                return {};
            }

            fresh.apply (c.playing);

            auto out = slice (input, 0, changeAt);
            fresh.process (out);

            if (change)
                fresh.apply (c.changed);

            auto rest = slice (input, changeAt, length - changeAt);
            fresh.process (rest);
            append (out, rest);
            return out;
        };

        if (! c.heard)
        {
            // Not one bit changes, ramp window included.
            const auto unchanged = play (special, false);
            const auto changed = play (special, true);
            ASSERT_FALSE (unchanged.empty() || changed.empty());
            const auto at = firstBitDifference (changed[0], unchanged[0]);
            EXPECT_EQ (at, -1) << changed[0][(size_t) std::max (at, 0L)] << " instead of " << unchanged[0][(size_t) std::max (at, 0L)];
            continue;
        }

        const auto out = play (in, true);
        ASSERT_FALSE (out.empty());
        const double from = Matrix::of (c.playing, 1).m[0];
        const double to = Matrix::of (c.changed, 1).m[0];

        // A 20 ms ramp from the old gain to the new one, then exactly the new gain.
        for (size_t i = 0; i < changeAt; ++i)
            ASSERT_EQ (out[0][i], (float) ((double) in[0][i] * from)) << i;

        for (size_t k = 0; k + 1 < (size_t) rampAt48k; ++k)
        {
            const double gain = from + (to - from) * (double) (k + 1) / rampAt48k;
            ASSERT_NEAR (out[0][changeAt + k], in[0][changeAt + k] * gain, 1.0e-6) << "ramp sample " << k;
        }

        for (size_t i = changeAt + rampAt48k - 1; i < length; ++i)
            ASSERT_EQ (out[0][i], (float) ((double) in[0][i] * to)) << i;
    }
}

TEST_P (HostedPluginTest, PlaysTrimMinusSixDecibelsExactlyFromTheFirstSampleAfterPrepare)
{
    // prepareToPlay jumps to the settings: after a restart with trim at −6 dB, every output
    // sample is float(double(x) × 10^(−6/20)), the first one included.
    ASSERT_TRUE (plugin->prepare (2));
    plugin->setPlain (trimIndex, -6.0f);
    plugin->settle();
    plugin->restart();

    const auto in = noise (2, 4096, 11);
    auto out = in;
    plugin->process (out);

    const double a = testsupport::decibelsToGain (-6.0);

    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < in[ch].size(); ++i)
            ASSERT_EQ (out[ch][i], (float) ((double) in[ch][i] * a)) << "channel " << ch << " sample " << i;
}

struct RampCase
{
    double sampleRate;
    int rampLength;
};

/** Plays one block at 0 dB (the first block after prepareToPlay starts at the settings, so
    it must pass untouched), then turns the trim to −6 dB and checks the ramp on a DC input. */
void expectTwentyMillisecondRamp (HostedPlugin& plugin, const RampCase& c)
{
    const double a = testsupport::decibelsToGain (-6.0);

    Channels first (2, std::vector<float> ((size_t) HostedPlugin::blockSize, 0.5f));
    plugin.process (first);

    for (const auto& ch : first)
        ASSERT_EQ (std::count (ch.begin(), ch.end(), 0.5f), (long) ch.size()) << "the block after prepare is not at 0 dB";

    // The change reaches the plug-in with the next block, as automation does.
    plugin.setPlain (trimIndex, -6.0f);
    Channels dc (2, std::vector<float> ((size_t) c.rampLength * 2, 0.5f));
    plugin.process (dc);

    const float target = (float) (0.5 * a);

    for (const auto& ch : dc)
    {
        // No jump: the first sample is one step along, every step is the same, and the
        // sample on which the ramp ends has exactly the new gain.
        for (int i = 0; i < c.rampLength - 1; ++i)
            ASSERT_NEAR (ch[(size_t) i], 0.5 * (1.0 + (a - 1.0) * (i + 1) / c.rampLength), 1.0e-6) << i;

        EXPECT_GT (ch[(size_t) c.rampLength - 2], target);

        for (int i = 1; i < c.rampLength; ++i)
            ASSERT_LT (ch[(size_t) i], ch[(size_t) i - 1]) << i;

        for (size_t i = (size_t) c.rampLength - 1; i < ch.size(); ++i)
            ASSERT_EQ (ch[i], target) << i;
    }
}

TEST_P (HostedPluginTest, RampsATrimChangeOverTwentyMilliseconds)
{
    const RampCase cases[] = { { 44100.0, 882 }, { 48000.0, 960 }, { 96000.0, 1920 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("fresh instance at " + std::to_string ((int) c.sampleRate));
        HostedPlugin fresh (GetParam(), c.sampleRate);
        ASSERT_TRUE (fresh.isLoaded()) << fresh.getError();
        ASSERT_TRUE (fresh.prepare (2, c.sampleRate));
        expectTwentyMillisecondRamp (fresh, c);
    }

    // A host that changes its sample rate prepares the same instance again: the ramp must
    // follow the new rate, whichever rate came before.
    for (const auto& c : { cases[2], cases[0], cases[1], cases[2] })
    {
        SCOPED_TRACE ("prepared again at " + std::to_string ((int) c.sampleRate));
        plugin->setPlain (trimIndex, 0.0f);
        ASSERT_TRUE (plugin->prepare (2, c.sampleRate));
        expectTwentyMillisecondRamp (*plugin, c);
    }
}

TEST_P (HostedPluginTest, HostBypassPassesTheInputAndReleasingItAppliesTheSettingsAgain)
{
    // The switch that the format wrapper adds in front of the plug-in: on, the input comes
    // out untouched; off again, the settings apply at once (they did not move meanwhile, so
    // nothing ramps).
    const Settings cases[] = { { -6.0f }, { -6.0f, true, false, true, 30.0f } };

    for (const auto& settings : cases)
    {
        HostedPlugin fresh (GetParam());
        ASSERT_TRUE (fresh.isLoaded()) << fresh.getError();
        ASSERT_NE (fresh.get().getBypassParameter(), nullptr);
        ASSERT_TRUE (fresh.prepare (2));
        fresh.apply (settings);
        fresh.settle();

        const auto in = noise (2, 4096, 23);
        const auto expected = Matrix::of (settings, 2).applyTo (in);

        fresh.setBypassed (true);
        auto bypassed = in;
        fresh.process (bypassed);

        fresh.setBypassed (false);
        auto active = in;
        fresh.process (active);

        for (size_t ch = 0; ch < 2; ++ch)
        {
            SCOPED_TRACE ("trim " + std::to_string (settings.trim) + ", channel " + std::to_string (ch));
            const auto through = firstBitDifference (bypassed[ch], in[ch]);
            EXPECT_EQ (through, -1) << "bypassed: " << bypassed[ch][(size_t) std::max (through, 0L)]
                                    << " instead of " << in[ch][(size_t) std::max (through, 0L)];

            const auto at = firstMismatch (active[ch], expected[ch]);
            EXPECT_EQ (at, -1) << "released: " << active[ch][(size_t) std::max (at, 0L)]
                               << " instead of " << expected[ch][(size_t) std::max (at, 0L)];
        }
    }
}

//==============================================================================
struct StateCase
{
    const char* label;
    Settings saved; // the instance whose state is saved
    Settings before; // the fresh instance before the state is restored
};

TEST_P (HostedPluginTest, RestoresAllFiveParametersFromSavedState)
{
    const StateCase cases[] = {
        { "changed values into a fresh instance", { 3.5f, true, false, true, -37.0f }, {} },
        { "defaults over changed values", {}, { -12.0f, true, true, true, 80.0f } },
        { "each switch on its own", { -0.25f, false, true, false, 1.0f }, { 0.0f, true, false, true, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        HostedPlugin saved (GetParam());
        ASSERT_TRUE (saved.isLoaded()) << saved.getError();
        ASSERT_TRUE (saved.prepare (2));
        saved.apply (c.saved);
        saved.settle();

        juce::MemoryBlock state;
        saved.get().getStateInformation (state);
        ASSERT_GT (state.getSize(), 0u);

        HostedPlugin restored (GetParam());
        ASSERT_TRUE (restored.isLoaded()) << restored.getError();
        ASSERT_TRUE (restored.prepare (2));
        restored.apply (c.before);
        restored.settle();

        restored.get().setStateInformation (state.getData(), (int) state.getSize());
        restored.settle();

        for (size_t i = 0; i < kavroParameters().size(); ++i)
        {
            const auto& want = saved.parameter ((int) i);
            const auto& got = restored.parameter ((int) i);
            EXPECT_NEAR (got.getValue(), want.getValue(), 1.0e-6f) << kavroParameters()[i].id;
            EXPECT_EQ (got.getCurrentValueAsText(), want.getCurrentValueAsText()) << kavroParameters()[i].id;
        }

        // And the restored instance sounds exactly like the saved one.
        const auto in = noise (2, 2048, 3);
        auto fromSaved = in;
        auto fromRestored = in;
        saved.process (fromSaved);
        restored.process (fromRestored);
        EXPECT_TRUE (bitIdentical (fromRestored[0], fromSaved[0]));
        EXPECT_TRUE (bitIdentical (fromRestored[1], fromSaved[1]));

        const auto expected = Matrix::of (c.saved, 2).applyTo (in);
        EXPECT_EQ (firstMismatch (fromRestored[0], expected[0]), -1);
        EXPECT_EQ (firstMismatch (fromRestored[1], expected[1]), -1);
    }
}

TEST_P (HostedPluginTest, ReopenedSessionPlaysItsSettingsFromTheFirstSample)
{
    // What a host does when it opens a saved session: a new instance, the saved state, then
    // prepareToPlay and audio. Nothing of the restored settings may fade in.
    const Settings settings { -24.0f, false, true, false, -60.0f };
    ASSERT_TRUE (plugin->prepare (2));
    plugin->apply (settings);
    plugin->settle();

    juce::MemoryBlock state;
    plugin->get().getStateInformation (state);

    HostedPlugin reopened (GetParam());
    ASSERT_TRUE (reopened.isLoaded()) << reopened.getError();
    reopened.get().setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (reopened.prepare (2));

    const auto in = noise (2, 2048, 13);
    auto out = in;
    reopened.process (out);

    const auto expected = Matrix::of (settings, 2).applyTo (in);

    for (size_t ch = 0; ch < 2; ++ch)
    {
        const auto at = firstMismatch (out[ch], expected[ch]);
        EXPECT_EQ (at, -1) << "channel " << ch << ": " << out[ch][(size_t) std::max (at, 0L)]
                           << " instead of " << expected[ch][(size_t) std::max (at, 0L)];
    }
}

INSTANTIATE_TEST_SUITE_P (BuiltBundles,
                          HostedPluginTest,
                          ::testing::ValuesIn (builtFormats()),
                          formatLabel);
} // namespace
