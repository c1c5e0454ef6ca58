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

TEST (Identity, BuildValuesMatchTheDeclaredIdentity)
{
    EXPECT_STREQ (JucePlugin_Name, Identity::name);
    EXPECT_STREQ (JucePlugin_Desc, Identity::description);
    EXPECT_STREQ (JucePlugin_Manufacturer, Identity::manufacturer);
    EXPECT_STREQ (JucePlugin_VersionString, Identity::version);
    EXPECT_EQ (JucePlugin_VersionCode, Identity::versionCode);
    EXPECT_EQ (fourCharCode (JucePlugin_ManufacturerCode), Identity::manufacturerCode);
    EXPECT_EQ (fourCharCode (JucePlugin_PluginCode), Identity::pluginCode);
    EXPECT_EQ (juce::String (JUCE_STRINGIFY (JucePlugin_CFBundleIdentifier)), Identity::bundleId);
    EXPECT_EQ (JucePlugin_IsSynth, 0);
    EXPECT_EQ (JucePlugin_WantsMidiInput, 0);
    EXPECT_EQ (JucePlugin_ProducesMidiOutput, 0);
    EXPECT_EQ (JucePlugin_IsMidiEffect, 0);
}

TEST (Identity, CodesAreFourAsciiCharacters)
{
    for (const juce::String code : { Identity::manufacturerCode, Identity::pluginCode })
    {
        EXPECT_EQ (code.length(), 4);
        EXPECT_TRUE (code.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")) << code;
    }
}
