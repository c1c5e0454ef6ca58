// SPDX-License-Identifier: AGPL-3.0-or-later
// KAVRO live on a JACK server that the test starts itself (jackd, dummy back end, synchronous
// mode), with the test's own clients around it: a player sends a known stereo signal into the
// client under test and a recorder takes what comes out over the same frames. The built
// Standalone (on a virtual screen, with a settings file that selects JACK and holds a saved
// state) and the built LV2 in jalv (with the same kind of saved state) must each put out the
// gain law of that state, bit for bit. The Standalone's case also saves a render of its audio
// settings, showing the JACK device, as standalone_jack_audio_settings.png.
#include "host/ProbeSignal.h"
#include "plugin/KavroAudioProcessor.h"
#include "support/GainLaw.h"
#include "support/JackProbe.h"
#include "support/JackServer.h"
#include "support/Renders.h"
#include "support/SpawnedProcess.h"
#include "support/StandaloneApp.h"
#include "support/StandaloneSettings.h"
#include "support/XScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
/** A saved state away from every default: what both hosts restore. */
struct SavedState
{
    juce::MemoryBlock blob;
    std::array<double, 4> law {};
};

SavedState savedState()
{
    KavroAudioProcessor p;

    const auto set = [] (juce::RangedAudioParameter* param, float plain)
    { param->setValueNotifyingHost (param->convertTo0to1 (plain)); };

    set (&p.trimParam, -7.5f);
    set (&p.balanceParam, -35.0f);
    set (&p.invLParam, 0.0f);
    set (&p.invRParam, 1.0f);
    set (&p.monoParam, 1.0f);

    SavedState saved;
    p.getStateInformation (saved.blob);
    // The values the parameters hold after their own rounding, as a host's restore gets them.
    saved.law = testsupport::gainLaw (p.trimParam.get(), p.balanceParam.get(), p.invLParam.get(), p.invRParam.get(), p.monoParam.get(), 2);
    return saved;
}

/** Half a second of the probe signal (two channels that differ, exact in float). */
JackProbe::Stereo testSignal()
{
    JackProbe::Stereo signal;

    for (long i = 0; i < 24000; ++i)
    {
        signal.left.push_back (ProbeSignal::left (i));
        signal.right.push_back (ProbeSignal::right (i));
    }

    return signal;
}

/** Index of the first frame whose output is not the gain law of the input to the bit; -1. */
long firstDifference (const JackProbe::Stereo& in, const JackProbe::Stereo& out, const std::array<double, 4>& law)
{
    for (size_t i = 0; i < in.left.size(); ++i)
    {
        const auto expected = testsupport::applyGainLaw (law, in.left[i], in.right[i]);

        if (std::memcmp (&expected[0], &out.left[i], sizeof (float)) != 0 || std::memcmp (&expected[1], &out.right[i], sizeof (float)) != 0)
            return (long) i;
    }

    return -1;
}

std::string describe (const JackProbe::Stereo& in, const JackProbe::Stereo& out, const std::array<double, 4>& law, long at)
{
    if (at < 0)
        return "bit for bit";

    const auto i = (size_t) at;
    const auto expected = testsupport::applyGainLaw (law, in.left[i], in.right[i]);
    return "frame " + std::to_string (at) + ": got " + std::to_string (out.left[i]) + ", " + std::to_string (out.right[i])
           + "; the gain law gives " + std::to_string (expected[0]) + ", " + std::to_string (expected[1]);
}

juce::File workFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    folder.createDirectory();
    return folder;
}

constexpr int clientTimeoutMs = 30000;
constexpr int playTimeoutMs = 60000;

class LiveJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! JackServer::installed())
            GTEST_SKIP() << "the JACK server is not installed (Debian's jackd2)";
    }

    /** A server of the test's own, and the probe on it. */
    void startServer (const JackServer::Settings& settings)
    {
        server = std::make_unique<JackServer> (settings, workFolder ("jack").getChildFile ("jackd.log").getFullPathName().toStdString());
        ASSERT_TRUE (server->isReady()) << server->output();
        probe = std::make_unique<JackProbe> (server->name());
        ASSERT_EQ (probe->error(), "");
    }

    /** Plays the signal through a client's first two inputs and outputs and checks the result. */
    void expectGainLaw (const std::string& client, const std::array<double, 4>& law)
    {
        ASSERT_TRUE (probe->connect (probe->portsOf (client, true), probe->portsOf (client, false)));
        const auto signal = testSignal();
        const auto taken = probe->playAndRecord (signal, playTimeoutMs);
        ASSERT_EQ (taken.left.size(), signal.left.size()) << "the recording did not finish\n"
                                                          << server->output();
        const auto at = firstDifference (signal, taken, law);
        EXPECT_EQ (at, -1) << describe (signal, taken, law, at);
    }

    std::unique_ptr<JackServer> server;
    std::unique_ptr<JackProbe> probe;
};

/** Opens the window's Options menu and its first item (the audio settings), as a user's
    clicks do, and saves what the dialog shows. */
void renderAudioSettings (const StandaloneApp& app)
{
    const auto options = xscreen::screenBounds (app.window).getTopLeft() + juce::Point<int> (30, 12);
    unsigned long dialog = 0;

    for (int attempt = 0; attempt < 5 && dialog == 0; ++attempt)
    {
        // The menu opens at the pointer, its first item just right of it.
        ASSERT_TRUE (xscreen::click (options));
        juce::Thread::sleep (500);
        ASSERT_TRUE (xscreen::click (options + juce::Point<int> (80, 10)));
        dialog = xscreen::findWindow ("Audio/MIDI Settings", 3000, {});
    }

    ASSERT_NE (dialog, 0u) << "the audio settings did not open";

    // Given time to lay out and paint its device lists. The window found first may be gone
    // by then (the framework can give a dialog a new window while it sets it up), so the
    // dialog is looked up by its title again while waiting.
    const auto settle = [&dialog]
    {
        if (const auto current = xscreen::findWindow ("Audio/MIDI Settings", 100, {}); current != 0)
            dialog = current;
    };

    for (int wait = 0; wait < 50 && xscreen::screenBounds (dialog).getWidth() < 100; ++wait)
    {
        juce::Thread::sleep (100);
        settle();
    }

    juce::Thread::sleep (1000);
    settle();
    const auto bounds = xscreen::screenBounds (dialog);
    ASSERT_GT (bounds.getWidth(), 100) << "the audio settings have no size";
    testsupport::savePng (xscreen::captureScreen (bounds), "standalone_jack_audio_settings");
    xscreen::requestClose (dialog);
}
} // namespace

TEST_F (LiveJack, StandaloneOnScreenPlaysTheGainLawOfItsSavedState)
{
    if (! xscreen::available())
        GTEST_SKIP() << "on-screen test: ctest runs it under xvfb-run (live.jack_on_screen)";

    xscreen::prepare();

    // Four ports each way on the server's own client: the Standalone still opens two.
    startServer ({ 48000, 64, 4 });
    setenv ("JACK_DEFAULT_SERVER", server->name().c_str(), 1);

    const auto saved = savedState();
    ASSERT_TRUE (testsupport::writeJackStandaloneSettings (saved.blob));

    StandaloneApp app;
    ASSERT_TRUE (app.start());
    ASSERT_TRUE (probe->waitForClient ("KAVRO", 2, 2, clientTimeoutMs)) << "no client KAVRO with two inputs and two outputs\n"
                                                                        << server->output();
    EXPECT_EQ (probe->portsOf ("KAVRO", true), (std::vector<std::string> { "KAVRO:in_1", "KAVRO:in_2" }));
    EXPECT_EQ (probe->portsOf ("KAVRO", false), (std::vector<std::string> { "KAVRO:out_1", "KAVRO:out_2" }));

    expectGainLaw ("KAVRO", saved.law);
    renderAudioSettings (app);
    ASSERT_TRUE (app.quit());

    // The device type and devices are what the next start opens; the input stays heard.
    juce::PropertiesFile settings (StandaloneApp::settingsOptions());
    const auto setup = settings.getXmlValue ("audioSetup");
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->getStringAttribute ("deviceType"), "JACK");
    EXPECT_EQ (setup->getStringAttribute ("audioInputDeviceName"), "system");
    EXPECT_EQ (setup->getStringAttribute ("audioOutputDeviceName"), "system");
    EXPECT_FALSE (settings.getBoolValue ("shouldMuteInput", true));
}

TEST_F (LiveJack, Lv2InJalvPlaysTheGainLawOfItsSavedState)
{
    if (std::system ("command -v jalv > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "jalv is not installed";

    startServer ({ 48000, 256, 2 });

    // A state folder as jalv saves one: the framework's state property holds the blob.
    const auto saved = savedState();
    const auto state = workFolder ("jalv-state");
    const juce::String uri (KAVRO_LV2_URI);
    ASSERT_TRUE (state.getChildFile ("manifest.ttl")
                     .replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                       "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                       "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n"
                                       "<state.ttl>\n\ta pset:Preset ;\n\tlv2:appliesTo <"
                                       + uri + "> ;\n\trdfs:seeAlso <state.ttl> .\n"));
    ASSERT_TRUE (state.getChildFile ("state.ttl")
                     .replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                       "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                       "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
                                       "<>\n\ta pset:Preset ;\n\tlv2:appliesTo <"
                                       + uri + "> ;\n\tstate:state [\n\t\t<" + uri + ":StateString> \""
                                       + saved.blob.toBase64Encoding() + "\"\n\t] .\n"));

    const std::string client = "kavro-lv2";
    SpawnedProcess jalv ({ "jalv", "-x", "-n", client, "-l", state.getFullPathName().toStdString(), uri.toStdString() },
                         { { "JACK_DEFAULT_SERVER", server->name() },
                           { "LV2_PATH", juce::File (KAVRO_LV2_BUNDLE).getParentDirectory().getFullPathName().toStdString() } },
                         workFolder ("jalv").getChildFile ("jalv.log").getFullPathName().toStdString());
    ASSERT_TRUE (jalv.started());
    ASSERT_TRUE (probe->waitForClient (client, 2, 2, clientTimeoutMs)) << "jalv did not come up\n"
                                                                       << jalv.output();

    expectGainLaw (client, saved.law);
    EXPECT_TRUE (jalv.isRunning()) << jalv.output();
}
