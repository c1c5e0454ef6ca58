// SPDX-License-Identifier: AGPL-3.0-or-later
// The polarity names a VST3 host shows follow the user's language when the plug-in is
// created: a user who chose Spanish sees "Polaridad L" and "Polaridad R".
#include "support/HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
/** Whether this process has already mapped the plug-in's library: the plug-in reads the
    language once per process, so only a process that has not loaded it yet can tell. */
bool alreadyLoaded (const juce::String& bundle)
{
    return juce::File ("/proc/self/maps").loadFileAsString().contains (bundle);
}

juce::File userSettingsFile()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Kavro";
    options.filenameSuffix = ".settings";
    options.folderName = "Fenrothalume";
    options.osxLibrarySubFolder = "Application Support";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options.getDefaultFile();
}

class HostedLanguageTest : public ::testing::TestWithParam<FormatUnderTest>
{
};

TEST_P (HostedLanguageTest, SpanishUserSeesSpanishPolarityNames)
{
    const auto& vst3 = GetParam();

    if (alreadyLoaded (vst3.bundle))
        GTEST_SKIP() << "the plug-in was loaded earlier in this process; run this test on its own (ctest does)";

    // The user's choice in the settings file overrides the English system language.
    const auto settings = userSettingsFile();
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    ASSERT_TRUE (settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<PROPERTIES>\n  <VALUE name=\"lang\" val=\"0\"/>\n</PROPERTIES>\n"));

    HostedPlugin plugin (vst3);
    ASSERT_TRUE (plugin.isLoaded()) << plugin.getError();
    ASSERT_TRUE (plugin.hasAllParameters());

    const char* expected[] = { "Trim", "Polaridad L", "Polaridad R", "Mono", "Balance" };

    for (int i = trimIndex; i <= balanceIndex; ++i)
        EXPECT_EQ (plugin.parameter (i).getName (64), expected[i]);
}

// VST3 only: an LV2 host reads the names from the bundle's description, written at build time.
INSTANTIATE_TEST_SUITE_P (BuiltBundles,
                          HostedLanguageTest,
                          ::testing::Values (builtFormats().front()),
                          formatLabel);
} // namespace
