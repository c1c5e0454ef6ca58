// SPDX-License-Identifier: AGPL-3.0-or-later
#include "plugin/Identity.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
juce::String fourCharCode (int code)
{
    juce::String s;

    for (int shift = 24; shift >= 0; shift -= 8)
        s += (char) ((code >> shift) & 0xff);

    return s;
}
} // namespace

// Hosts file sessions and plug-in lists under these values: an edit to one of them in
// CMakeLists.txt would make a different plug-in for every host, so they are pinned here.
TEST (Identity, HostsKnowThePlugInByTheseValues)
{
    EXPECT_STREQ (Identity::name, "KAVRO");
    EXPECT_STREQ (JucePlugin_Desc, "KAVRO");
    EXPECT_STREQ (Identity::manufacturer, "Fenrothalume");
    EXPECT_EQ (fourCharCode (JucePlugin_ManufacturerCode), "Fnrt");
    EXPECT_EQ (fourCharCode (JucePlugin_PluginCode), "Kvro");
    EXPECT_EQ (juce::String (JUCE_STRINGIFY (JucePlugin_CFBundleIdentifier)), "com.fenrothalume.kavro");
    EXPECT_EQ (JucePlugin_IsSynth, 0);
    EXPECT_EQ (JucePlugin_WantsMidiInput, 0);
    EXPECT_EQ (JucePlugin_ProducesMidiOutput, 0);
    EXPECT_EQ (JucePlugin_IsMidiEffect, 0);
}

// Hosts compare versions by the code: one byte each for major, minor and patch.
TEST (Identity, VersionCodeIsMadeFromTheVersion)
{
    const auto parts = juce::StringArray::fromTokens (Identity::version, ".", "");
    ASSERT_EQ (parts.size(), 3);
    EXPECT_EQ (JucePlugin_VersionCode, (parts[0].getIntValue() << 16) | (parts[1].getIntValue() << 8) | parts[2].getIntValue());
}

// The framework only warns at configure time about a code of another length.
TEST (Identity, CodesAreFourAsciiCharacters)
{
    for (const auto code : { JucePlugin_ManufacturerCode, JucePlugin_PluginCode })
    {
        EXPECT_EQ (fourCharCode (code).length(), 4);
        EXPECT_TRUE (fourCharCode (code).containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")) << fourCharCode (code);
    }
}
