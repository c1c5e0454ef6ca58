// SPDX-License-Identifier: AGPL-3.0-or-later
// Ardour, headless: a session plays an exact test signal and exports the master bus, three
// times over: without the plug-in (the reference), with the built plug-in at its defaults, and
// with its trim at −6 dB. The reference must be the signal itself, the default render the
// reference bit for bit, and the −6 dB render the reference scaled by exactly 10^(−6/20),
// sample for sample, in each format.
#include "host/ArdourSession.h"
#include "host/ProbeSignal.h"
#include "support/GainLaw.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>

namespace
{
struct ArdourCase
{
    const char* label; // Ardour's name of the format
    const char* bundle;
    const char* trimValue; // −6 dB in the host's units: VST3 normalised, LV2 in dB
    const char* trimRange; // the trim control as Ardour describes it: lower|upper|default
    const char* trimDefault; // 0 dB in the host's units
};

std::ostream& operator<< (std::ostream& os, const ArdourCase& c) { return os << c.label; }

constexpr int exportSamples = 96000; // two seconds at 48 kHz
constexpr int scanSeconds = 60;
constexpr int sessionSeconds = 60; // one render takes a few seconds
constexpr int attemptsPerRender = 3;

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

    std::map<std::string, std::string> environment (const std::string& render, int attempt) const
    {
        const juce::File bundle (GetParam().bundle);
        const auto work = ardour->getWorkFolder();
        const auto session = work.getChildFile ("session-" + render + "-" + std::to_string (attempt));

        return {
            { "VST3_PATH", bundle.getParentDirectory().getFullPathName().toStdString() },
            { "LV2_PATH", bundle.getParentDirectory().getFullPathName().toStdString() },
            { "KAVRO_RENDER", render },
            { "KAVRO_FORMAT", GetParam().label },
            { "KAVRO_TRIM_VALUE", GetParam().trimValue },
            { "KAVRO_SESSION_DIR", session.getFullPathName().toStdString() },
            { "KAVRO_EXPORT_DIR", work.getChildFile ("export").getFullPathName().toStdString() },
            { "KAVRO_EXPORT_SAMPLES", std::to_string (exportSamples) },
        };
    }

    juce::File exportFolder (const std::string& render) const
    {
        return ardour->getWorkFolder().getChildFile ("export").getChildFile (render);
    }

    /** One session run of render_session.lua. Ardour 7 now and then crashes inside its export
        code, with or without a plug-in on the track (the reference render shows it too), so a
        run that ends on a signal before it reports its export is tried again; every other
        outcome, a time-out included, is final. */
    ArdourSession::Run render (const std::string& which)
    {
        const auto script = juce::File (KAVRO_ARDOUR_SCRIPTS).getChildFile ("render_session.lua");
        ArdourSession::Run run;

        for (int attempt = 1; attempt <= attemptsPerRender; ++attempt)
        {
            exportFolder (which).deleteRecursively();
            run = ardour->run ({ lua.getFullPathName().toStdString(), script.getFullPathName().toStdString() },
                               environment (which, attempt),
                               sessionSeconds);

            const bool reported = juce::StringArray::fromLines (run.output).contains ("KAVRO-EXPORT-DONE " + which);

            if (! run.started || run.timedOut || run.exited || reported)
                break;

            std::cout << "Ardour ended on a signal before the " << which << " export (attempt " << attempt << "):\n"
                      << run.output.getLastCharacters (400) << std::endl;
        }

        return run;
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

juce::String describe (const ArdourSession::Run& run)
{
    const auto ending = run.exited ? "exit code " + juce::String (run.exitCode) : juce::String ("ended on a signal");
    return ending + "\n" + run.output;
}

/** One exported stereo file. */
struct Recording
{
    std::vector<float> left, right;
};

/** Reads the only WAV file in the folder: 32-bit float, 48 kHz, stereo, exportSamples long. */
juce::String readExport (const juce::File& folder, Recording& into)
{
    const auto wavs = folder.findChildFiles (juce::File::findFiles, false, "*.wav");

    if (wavs.size() != 1)
        return juce::String (wavs.size()) + " WAV files in " + folder.getFullPathName();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavs[0].createInputStream().release(), true));

    if (reader == nullptr)
        return "cannot read " + wavs[0].getFullPathName();

    if (! reader->usesFloatingPointData || reader->bitsPerSample != 32 || reader->sampleRate != 48000.0
        || reader->numChannels != 2 || reader->lengthInSamples != exportSamples)
        return wavs[0].getFullPathName() + ": " + juce::String (reader->bitsPerSample) + " bits"
               + (reader->usesFloatingPointData ? " float, " : " integer, ") + juce::String (reader->sampleRate) + " Hz, "
               + juce::String (reader->numChannels) + " channels, " + juce::String (reader->lengthInSamples) + " samples";

    juce::AudioBuffer<float> audio (2, exportSamples);

    if (! reader->read (&audio, 0, exportSamples, 0, true, true))
        return "cannot read the samples of " + wavs[0].getFullPathName();

    into.left.assign (audio.getReadPointer (0), audio.getReadPointer (0) + exportSamples);
    into.right.assign (audio.getReadPointer (1), audio.getReadPointer (1) + exportSamples);
    return {};
}

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

float scaled (float x, double gain) { return (float) ((double) x * gain); }

/** The probe runs on between exports, so a take starts elsewhere in its period than the
    reference: where in the reference's first period the take's first sample is, scaled. */
std::optional<int> alignToReference (const Recording& reference, const Recording& take, double gain)
{
    for (int j = 0; j < ProbeSignal::period; ++j)
        if (sameBits (scaled (reference.left[(size_t) j], gain), take.left[0])
            && sameBits (scaled (reference.right[(size_t) j], gain), take.right[0]))
            return j;

    return std::nullopt;
}

/** Index of the first sample of the take that is not the reference sample at the same point
    of the period, scaled by gain, to the bit; or -1. */
long firstMismatchAgainstReference (const Recording& reference, int offset, const Recording& take, double gain)
{
    for (size_t i = 0; i < take.left.size(); ++i)
    {
        const auto j = ((size_t) offset + i) % (size_t) ProbeSignal::period;

        if (! (sameBits (take.left[i], scaled (reference.left[j], gain)) && sameBits (take.right[i], scaled (reference.right[j], gain))))
            return (long) i;
    }

    return -1;
}

/** Level over whole periods of the probe, so takes that start elsewhere in it compare. */
double rms (const Recording& r)
{
    const auto n = r.left.size() / (size_t) ProbeSignal::period * (size_t) ProbeSignal::period;
    double sum = 0.0;

    for (size_t i = 0; i < n; ++i)
        sum += (double) r.left[i] * r.left[i] + (double) r.right[i] * r.right[i];

    return std::sqrt (sum / (double) (2 * n));
}

TEST_P (ArdourRenderTest, ExportsTheReferenceAtDefaultsAndSixDecibelsBelowItAtTrimMinusSix)
{
    if (juce::String (GetParam().label) == "VST3")
    {
        // Ardour only loads VST3 bundles that its scanner has indexed.
        const auto scanner = ArdourSession::vst3Scanner();
        ASSERT_TRUE (scanner.existsAsFile()) << "Ardour is installed without its VST3 scanner: " << scanner.getFullPathName();

        // The scanner is not wrapped like ardour7-lua: it needs Ardour's library folder.
        auto scanEnv = environment ("scan", 1);
        const auto libraries = scanner.getParentDirectory().getFullPathName().toStdString();
        const auto inherited = juce::SystemStats::getEnvironmentVariable ("LD_LIBRARY_PATH", {}).toStdString();
        scanEnv["LD_LIBRARY_PATH"] = inherited.empty() ? libraries : libraries + ":" + inherited;

        const auto scan = ardour->run ({ scanner.getFullPathName().toStdString(), GetParam().bundle }, scanEnv, scanSeconds);
        ASSERT_TRUE (scan.started);
        ASSERT_FALSE (scan.timedOut) << scan.output;
        ASSERT_TRUE (scan.exited && scan.exitCode == 0) << scan.output;
    }

    Recording reference, atDefaults, trimmed;

    struct Render
    {
        std::string name;
        Recording& into;
        const char* trimShown; // the trim as Ardour reports it; nullptr: no plug-in
    };

    for (const auto& r : { Render { "reference", reference, nullptr },
                           Render { "default", atDefaults, GetParam().trimDefault },
                           Render { "trim", trimmed, GetParam().trimValue } })
    {
        SCOPED_TRACE (r.name);
        const auto session = render (r.name);
        ASSERT_TRUE (session.started);
        ASSERT_FALSE (session.timedOut) << session.output;

        // Ardour 7 sometimes aborts while shutting down after a finished export, so the exit
        // status is not the verdict: the export's own report and the written file are.
        ASSERT_TRUE (linesStartingWith (session.output, "KAVRO-FAILED").isEmpty()) << describe (session);
        ASSERT_TRUE (juce::StringArray::fromLines (session.output).contains ("KAVRO-EXPORT-DONE " + r.name)) << describe (session);
        ASSERT_EQ (readExport (exportFolder (r.name), r.into), "");

        if (r.trimShown == nullptr)
        {
            EXPECT_TRUE (linesStartingWith (session.output, "KAVRO-IO").isEmpty()) << session.output;
            continue;
        }

        // What Ardour saw of the plug-in.
        const auto plugins = linesStartingWith (session.output, "KAVRO-PLUGIN");
        EXPECT_TRUE (plugins.joinIntoString ("\n").contains ("maker=Fenrothalume")) << session.output;
        EXPECT_EQ (linesStartingWith (session.output, "KAVRO-IO").joinIntoString ("\n"), "in=2 out=2");
        EXPECT_EQ (linesStartingWith (session.output, "KAVRO-TRIM").joinIntoString ("\n"), r.trimShown);

        // Each control as name|lower|upper|default|value.
        const auto controls = linesStartingWith (session.output, "KAVRO-CONTROL");
        const auto trimControl = "Trim|" + juce::String (GetParam().trimRange) + "|" + r.trimShown;
        EXPECT_TRUE (controls.contains (trimControl)) << trimControl << " not among\n"
                                                      << controls.joinIntoString ("\n");

        if (r.name != "default")
            continue;

        // At its defaults every control, the host's own included, stands at its default.
        for (const auto& c : controls)
        {
            const auto fields = juce::StringArray::fromTokens (c, "|", "");
            ASSERT_EQ (fields.size(), 5) << c;
            EXPECT_EQ (fields[4], fields[3]) << c;
        }

        // VST3: the five in the plug-in's order, named in the session's language (English
        // here), then the wrapper's bypass. LV2: Ardour sorts the properties its own way, and
        // their names come from the bundle's description, written in the language of the
        // machine that built it.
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
                                                 { return std::any_of (controls.begin(), controls.end(), [&] (const juce::String& c)
                                                                       { return c.startsWith (name + "|"); }); });
                EXPECT_TRUE (listed) << names[0] << " not among\n"
                                     << controls.joinIntoString ("\n");
            }
        }
    }

    // Without the plug-in, the session passes the probe signal untouched.
    const auto phase = ProbeSignal::findPhase (reference.left[0], reference.right[0], 1.0);
    ASSERT_TRUE (phase.has_value()) << "the first sample of the reference (" << reference.left[0] << ", "
                                    << reference.right[0] << ") is not the probe signal";
    const auto wrong = ProbeSignal::firstMismatch (reference.left, reference.right, *phase, 1.0);
    ASSERT_EQ (wrong, -1) << "reference sample " << wrong << " is (" << reference.left[(size_t) std::max (wrong, 0L)]
                          << ", " << reference.right[(size_t) std::max (wrong, 0L)] << ")";

    // With it, each sample is the reference's at the same point of the probe, times the gain.
    struct Take
    {
        const char* label;
        const Recording& recording;
        double gain;
    };

    const double minusSix = testsupport::decibelsToGain (-6.0);

    for (const auto& take : { Take { "defaults", atDefaults, 1.0 }, Take { "trim −6 dB", trimmed, minusSix } })
    {
        SCOPED_TRACE (take.label);
        const auto& r = take.recording;
        const auto offset = alignToReference (reference, r, take.gain);
        ASSERT_TRUE (offset.has_value()) << "the first exported sample (" << r.left[0] << ", " << r.right[0]
                                         << ") is no reference sample × " << take.gain;

        const auto at = firstMismatchAgainstReference (reference, *offset, r, take.gain);
        const auto j = ((size_t) *offset + (size_t) std::max (at, 0L)) % (size_t) ProbeSignal::period;
        EXPECT_EQ (at, -1) << "sample " << at << " is (" << r.left[(size_t) std::max (at, 0L)] << ", "
                           << r.right[(size_t) std::max (at, 0L)] << "), the reference (" << reference.left[j] << ", "
                           << reference.right[j] << ") × " << take.gain;
    }

    // The same as levels over whole periods: 6 dB below the reference, and level with it.
    EXPECT_NEAR (20.0 * std::log10 (rms (trimmed) / rms (reference)), -6.0, 1.0e-3);
    EXPECT_NEAR (20.0 * std::log10 (rms (atDefaults) / rms (reference)), 0.0, 1.0e-9);
}

INSTANTIATE_TEST_SUITE_P (Ardour,
                          ArdourRenderTest,
                          ::testing::Values (ArdourCase { "VST3", KAVRO_VST3_BUNDLE, "0.375", "0|1|0.5", "0.5" },
                                             ArdourCase { "LV2", KAVRO_LV2_BUNDLE, "-6", "-24|24|0", "0" }),
                          [] (const auto& test)
                          { return std::string (test.param.label); });
} // namespace
