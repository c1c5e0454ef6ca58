// SPDX-License-Identifier: AGPL-3.0-or-later
// The plug-ins as the Debian package installs them, loaded from the system's folders through
// the framework's hosting. PackageInstallTest.cmake runs this between installing the package
// and removing it again; on its own it finds nothing to load and fails.
#include "support/GainLaw.h"
#include "support/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
/** The built bundles' names in the folders the package installs them to. */
std::vector<FormatUnderTest> installedFormats()
{
    static const auto at = [] (const char* folder, const char* built)
    {
        return juce::File (folder).getChildFile (juce::File (built).getFileName()).getFullPathName().toStdString();
    };
    static const std::string vst3 = at (KAVRO_PACKAGE_VST3_DIR, KAVRO_VST3_BUNDLE);
    static const std::string lv2 = at (KAVRO_PACKAGE_LV2_DIR, KAVRO_LV2_BUNDLE);
    return { { "VST3", vst3.c_str(), true }, { "LV2", lv2.c_str(), false } };
}

class InstalledPluginTest : public ::testing::TestWithParam<FormatUnderTest>
{
};

TEST_P (InstalledPluginTest, LoadsFromTheSystemFolderAndPlays)
{
    const auto& format = GetParam();
    ASSERT_TRUE (juce::File (format.bundle).isDirectory()) << format.bundle << " is not installed";

    HostedPlugin plugin (format);
    ASSERT_TRUE (plugin.isLoaded()) << plugin.getError();
    EXPECT_EQ (plugin.get().getName(), "KAVRO");
    ASSERT_TRUE (plugin.hasAllParameters());

    // The library that runs is the installed one, not the build tree's.
    const auto maps = juce::File ("/proc/self/maps").loadFileAsString();
    EXPECT_TRUE (maps.contains (format.bundle)) << "nothing of " << format.bundle << " is mapped";
    EXPECT_FALSE (maps.contains (format.isVst3() ? KAVRO_VST3_BUNDLE : KAVRO_LV2_BUNDLE));

    ASSERT_TRUE (plugin.prepare (2));
    std::vector<std::vector<float>> in (2, std::vector<float> (2048));

    for (size_t i = 0; i < in[0].size(); ++i)
    {
        in[0][i] = std::sin ((float) i * 0.05f) * 0.5f;
        in[1][i] = std::cos ((float) i * 0.03f) * 0.25f;
    }

    auto unity = in;
    plugin.process (unity);
    EXPECT_TRUE (unity == in) << "the defaults do not pass the input unchanged";

    plugin.setPlain (trimIndex, -6.0f);
    plugin.settle();
    auto trimmed = in;
    plugin.process (trimmed);
    const auto gain = testsupport::decibelsToGain (-6.0);

    for (size_t c = 0; c < in.size(); ++c)
        for (size_t i = 0; i < in[c].size(); ++i)
            ASSERT_NEAR (trimmed[c][i], in[c][i] * gain, 1.0e-6) << "channel " << c << ", sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Installed,
                          InstalledPluginTest,
                          ::testing::ValuesIn (installedFormats()),
                          formatLabel);
} // namespace
