// SPDX-License-Identifier: AGPL-3.0-or-later
// Ardour, headless: a session plays an exact test signal through the built plug-in with its
// trim at −6 dB and exports the master bus; the exported file must be the signal scaled by
// exactly 10^(−6/20), sample for sample, in each format.
#include "host/ArdourSession.h"
#include "host/ProbeSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>

namespace
{
struct ArdourCase
{
    const char* label;        // Ardour's name of the format
    const char* bundle;
    const char* trimValue;    // −6 dB in the host's units: VST3 normalised, LV2 in dB
    const char* trimRange;    // the trim control as Ardour describes it: lower|upper|default
};

std::ostream& operator<< (std::ostream& os, const ArdourCase& c) { return os << c.label; }

constexpr int exportSamples = 96000;    // two seconds at 48 kHz
constexpr int scanSeconds = 60;
constexpr int sessionSeconds = 180;

class ArdourRenderTest : public ::testing::TestWithParam<ArdourCase>
{
protected:
    void SetUp() override
    {
        lua = ArdourSession::findLuaSession();

        if (! lua.existsAsFile())
            GTEST_SKIP() << "Ardour is not installed (no ardour7-lua on PATH)";

        // The test process runs in a temporary home, which is also where Ardour keeps its
        // per-user configuration: the probe signal script and the export preset go there.
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        const auto config = home.getChildFile (".config/ardour7");
        const juce::File scripts (KAVRO_ARDOUR_SCRIPTS);

        ASSERT_TRUE (config.getChildFile ("scripts").createDirectory());
        ASSERT_TRUE (config.getChildFile ("export").createDirectory());
        ASSERT_TRUE (scripts.getChildFile ("kavro_probe.lua").copyFileTo (config.getChildFile ("scripts/kavro_probe.lua")));
        ASSERT_TRUE (scripts.getChildFile ("kavro-float-wav.preset").copyFileTo (config.getChildFile ("export/kavro-float-wav.preset")));

        ardour = std::make_unique<ArdourSession> (home.getChildFile (juce::String ("ardour-") + GetParam().label));
    }

    std::map<std::string, std::string> environment() const
    {
        const juce::File bundle (GetParam().bundle);
        const auto work = ardour->getWorkFolder();

        return {
            { "VST3_PATH", bundle.getParentDirectory().getFullPathName().toStdString() },
            { "LV2_PATH", bundle.getParentDirectory().getFullPathName().toStdString() },
            { "KAVRO_FORMAT", GetParam().label },
            { "KAVRO_TRIM_VALUE", GetParam().trimValue },
            { "KAVRO_SESSION_DIR", work.getChildFile ("session").getFullPathName().toStdString() },
            { "KAVRO_EXPORT_DIR", work.getChildFile ("export").getFullPathName().toStdString() },
            { "KAVRO_EXPORT_SAMPLES", std::to_string (exportSamples) },
        };
    }

    juce::File lua;
    std::unique_ptr<ArdourSession> ardour;
};

juce::StringArray linesStartingWith (const juce::String& output, const juce::String& tag)
{
    juce::StringArray found;

    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith (tag + " "))
            found.add (line.fromFirstOccurrenceOf (" ", false, false));

    return found;
}

TEST_P (ArdourRenderTest, ExportsTheProbeSignalExactlySixDecibelsLower)
{
    const auto env = environment();

    if (juce::String (GetParam().label) == "VST3")
    {
        // Ardour only loads VST3 bundles that its scanner has indexed.
        const auto scanner = ArdourSession::vst3Scanner();
        ASSERT_TRUE (scanner.existsAsFile()) << "Ardour is installed without its VST3 scanner: " << scanner.getFullPathName();

        // The scanner is not wrapped like ardour7-lua: it needs Ardour's library folder.
        auto scanEnv = env;
        const auto libraries = scanner.getParentDirectory().getFullPathName().toStdString();
        const auto inherited = juce::SystemStats::getEnvironmentVariable ("LD_LIBRARY_PATH", {}).toStdString();
        scanEnv["LD_LIBRARY_PATH"] = inherited.empty() ? libraries : libraries + ":" + inherited;

        const auto scan = ardour->run ({ scanner.getFullPathName().toStdString(), GetParam().bundle }, scanEnv, scanSeconds);
        ASSERT_TRUE (scan.started);
        ASSERT_FALSE (scan.timedOut) << scan.output;
        ASSERT_TRUE (scan.exited && scan.exitCode == 0) << scan.output;
    }

    const auto script = juce::File (KAVRO_ARDOUR_SCRIPTS).getChildFile ("render_session.lua");
    const auto session = ardour->run ({ lua.getFullPathName().toStdString(), script.getFullPathName().toStdString() },
                                      env, sessionSeconds);
    ASSERT_TRUE (session.started);
    ASSERT_FALSE (session.timedOut) << session.output;

    // Ardour 7 sometimes aborts while shutting down after a finished export, so the exit
    // status is not the verdict: the export's own report and the written file are.
    ASSERT_TRUE (linesStartingWith (session.output, "KAVRO-FAILED").isEmpty()) << session.output;
    ASSERT_TRUE (juce::StringArray::fromLines (session.output).contains ("KAVRO-EXPORT-DONE")) << session.output;

    // What Ardour saw of the plug-in.
    const auto plugins = linesStartingWith (session.output, "KAVRO-PLUGIN");
    EXPECT_TRUE (plugins.joinIntoString ("\n").contains ("maker=Fenrothalume")) << session.output;
    EXPECT_EQ (linesStartingWith (session.output, "KAVRO-IO").joinIntoString ("\n"), "in=2 out=2");

    EXPECT_EQ (linesStartingWith (session.output, "KAVRO-TRIM").joinIntoString ("\n"), GetParam().trimValue);

    const auto controls = linesStartingWith (session.output, "KAVRO-CONTROL");
    EXPECT_TRUE (controls.contains ("Trim|" + juce::String (GetParam().trimRange))) << controls.joinIntoString ("\n");

    // VST3: the five in the plug-in's order, named in the session's language (English here),
    // then the wrapper's bypass. LV2: Ardour sorts the properties its own way, and their names
    // come from the bundle's description, written in the language of the machine that built it.
    if (juce::String (GetParam().label) == "VST3")
    {
        juce::StringArray shown;

        for (const auto& c : controls)
            shown.add (c.upToFirstOccurrenceOf ("|", false, false));

        EXPECT_EQ (shown.joinIntoString (", "), "Trim, Polarity L, Polarity R, Mono, Balance, Bypass");
    }
    else
    {
        for (const auto& names : { juce::StringArray { "Polarity L", "Polaridad L" },
                                   juce::StringArray { "Polarity R", "Polaridad R" },
                                   juce::StringArray { "Mono" },
                                   juce::StringArray { "Balance" } })
        {
            const bool listed = std::any_of (names.begin(), names.end(), [&] (const juce::String& name)
            {
                return std::any_of (controls.begin(), controls.end(), [&] (const juce::String& c) { return c.startsWith (name + "|"); });
            });
            EXPECT_TRUE (listed) << names[0] << " not among\n" << controls.joinIntoString ("\n");
        }
    }

    // The exported file.
    const auto wavs = ardour->getWorkFolder().getChildFile ("export").findChildFiles (juce::File::findFiles, false, "*.wav");
    ASSERT_EQ (wavs.size(), 1) << session.output;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavs[0].createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    ASSERT_EQ (reader->numChannels, 2u);
    ASSERT_EQ (reader->lengthInSamples, exportSamples);

    juce::AudioBuffer<float> audio (2, exportSamples);
    ASSERT_TRUE (reader->read (&audio, 0, exportSamples, 0, true, true));

    const std::vector<float> left (audio.getReadPointer (0), audio.getReadPointer (0) + exportSamples);
    const std::vector<float> right (audio.getReadPointer (1), audio.getReadPointer (1) + exportSamples);

    const double gain = std::pow (10.0, -6.0 / 20.0);
    const auto phase = ProbeSignal::findPhase (left[0], right[0], gain);
    ASSERT_TRUE (phase.has_value()) << "the first exported sample (" << left[0] << ", " << right[0]
                                    << ") is not the probe signal at −6 dB";

    const auto at = ProbeSignal::firstMismatch (left, right, *phase, gain);
    EXPECT_EQ (at, -1) << "sample " << at << " is (" << left[(size_t) std::max (at, 0L)] << ", "
                       << right[(size_t) std::max (at, 0L)] << ")";
}

INSTANTIATE_TEST_SUITE_P (Ardour,
                          ArdourRenderTest,
                          ::testing::Values (ArdourCase { "VST3", KAVRO_VST3_BUNDLE, "0.375", "0|1|0.5" },
                                             ArdourCase { "LV2", KAVRO_LV2_BUNDLE, "-6", "-24|24|0" }),
                          [] (const auto& test) { return std::string (test.param.label); });
} // namespace
