// SPDX-License-Identifier: AGPL-3.0-or-later
// What a host's plug-in scan finds in each built bundle.
#include "support/HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
// Takes one bundle through the two ways a host can discover it: asking the format object directly
// what the file holds, and scanning it into a known-plug-in list. The first checks the description
// itself; the second creates an instance from that description to read its MIDI flags.
class PluginScanTest : public ::testing::TestWithParam<FormatUnderTest>
{
};

TEST_P (PluginScanTest, FindsExactlyOneEffectByFenrothalume)
{
    const auto format = GetParam().makeFormat();
    ASSERT_TRUE (format->fileMightContainThisPluginType (GetParam().bundle));

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, GetParam().bundle);
    // Fatal, because found[0] is read next and an empty scan would leave nothing there.
    ASSERT_EQ (found.size(), 1);

    const auto& desc = *found[0];
    EXPECT_EQ (desc.name, "KAVRO");
    EXPECT_EQ (desc.descriptiveName, "KAVRO");
    EXPECT_EQ (desc.manufacturerName, "Fenrothalume");
    EXPECT_EQ (desc.pluginFormatName, GetParam().label);
    EXPECT_FALSE (desc.isInstrument);

    if (GetParam().isVst3())
    {
        // The framework's VST3 scan reads the factory only, without channel counts: the
        // layouts are checked on an instance (host.*HostedPluginTest.Accepts*).
        EXPECT_EQ (desc.version, "1.1.2");
        EXPECT_EQ (desc.category, "Fx|Tools");
        // Both sides go through juce::File, so the paths are compared in the same normalised form.
        EXPECT_EQ (juce::File (desc.fileOrIdentifier).getFullPathName(), juce::File (GetParam().bundle).getFullPathName());
    }
    else
    {
        EXPECT_EQ (desc.numInputChannels, 2);
        EXPECT_EQ (desc.numOutputChannels, 2);
        // LV2 identifies a plug-in by its URI, so the bundle path is not expected here.
        EXPECT_EQ (desc.fileOrIdentifier, "https://fenrothalume.com/plugins/kavro");
    }
}

TEST_P (PluginScanTest, KnownPluginListAddsOneTypeAndNoMidi)
{
    const auto format = GetParam().makeFormat();
    juce::KnownPluginList list;
    juce::OwnedArray<juce::PluginDescription> added;

    // The false turns off skipping of files already listed; the list starts empty, so the scan has
    // to add the type itself.
    EXPECT_TRUE (list.scanAndAddFile (GetParam().bundle, false, added, *format));
    ASSERT_EQ (list.getNumTypes(), 1);
    ASSERT_EQ (added.size(), 1);

    juce::String error;
    // The description has no fields for these MIDI flags, so a live instance has to answer.
    const auto instance = format->createInstanceFromDescription (*added[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_FALSE (instance->isMidiEffect());
}

INSTANTIATE_TEST_SUITE_P (BuiltBundles,
                          PluginScanTest,
                          ::testing::ValuesIn (builtFormats()),
                          formatLabel);
} // namespace
