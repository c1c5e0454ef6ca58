// SPDX-License-Identifier: AGPL-3.0-or-later
// The DSP load that a JACK server reports with KAVRO in its graph: one Standalone at 64- and
// 256-frame periods, and sixteen LV2 instances in jalv, one after another in a chain. Each
// case starts a server of its own (jackd, dummy back end, synchronous) and measures twice in
// the same run: the test's player and recorder wired straight together (the yardstick: the
// server's own cost), then with KAVRO between them. Counters: load_pct and yardstick_pct (the
// server's load in percent, averaged over three seconds) and their ratio.
#include "host/ProbeSignal.h"
#include "support/JackProbe.h"
#include "support/JackServer.h"
#include "support/NoFallbackDisplay.h"
#include "support/SpawnedProcess.h"
#include "support/StandaloneSettings.h"
#include "support/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace
{
const TemporaryHome home;

/** The server's load, sampled every 100 ms for three seconds while the probe plays. */
double averageLoad (JackProbe& probe)
{
    JackProbe::Stereo noise;

    for (long i = 0; i < 48000 * 4; ++i)
    {
        noise.left.push_back (ProbeSignal::left (i));
        noise.right.push_back (ProbeSignal::right (i));
    }

    double sum = 0.0;
    int samples = 0;
    std::thread player ([&]
                        { probe.playAndRecord (noise, 30000); });
    std::this_thread::sleep_for (std::chrono::milliseconds (500));

    for (; samples < 30; ++samples)
    {
        sum += probe.dspLoad();
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    player.join();
    return sum / samples;
}

std::string logIn (const std::string& name) { return (home.get() / name).string(); }

/** The JACK name of instance i of a chain of plug-ins in jalv. */
std::string clientName (size_t i) { return "kavro-" + std::to_string (i); }

/** Starts the clients under test; returns the chain's first and last client names. */
using Start = std::function<std::pair<std::string, std::string> (const JackServer&, std::vector<std::unique_ptr<SpawnedProcess>>&)>;

void measure (benchmark::State& state, int period, const Start& start, size_t clients)
{
    for (auto _ : state)
    {
        // Declared first, so that they stop last: with the server gone first, the clients
        // end on its shutdown instead of leaving a synchronous graph one by one.
        std::vector<std::unique_ptr<SpawnedProcess>> processes;
        JackServer server ({ 48000, period, 2 }, logIn ("jackd.log"));

        if (! server.isReady())
        {
            state.SkipWithError (("no JACK server: " + server.output()).c_str());
            return;
        }

        JackProbe probe (server.name());

        if (! probe.connectStraight())
        {
            state.SkipWithError (probe.error().empty() ? "cannot connect the probe" : probe.error().c_str());
            return;
        }

        const double yardstick = averageLoad (probe);

        const auto [first, last] = start (server, processes);

        if (! probe.waitForClient (first, 2, 2, 30000) || ! probe.waitForClient (last, 2, 2, 30000))
        {
            state.SkipWithError ("KAVRO did not come up on the server");
            return;
        }

        // The clients in a chain: player → first → … → last → recorder.
        bool wired = probe.connect (probe.portsOf (first, true), probe.portsOf (last, false));

        for (size_t i = 0; i + 1 < clients; ++i)
            wired = wired && probe.chain (clientName (i), clientName (i + 1));

        if (! wired)
        {
            state.SkipWithError ("cannot wire the chain");
            return;
        }

        const double load = averageLoad (probe);

        state.counters["yardstick_pct"] = yardstick;
        state.counters["load_pct"] = load;
        state.counters["load_over_yardstick"] = yardstick > 0.0 ? load / yardstick : 0.0;
    }
}

std::pair<std::string, std::string> startStandalone (const JackServer& server, std::vector<std::unique_ptr<SpawnedProcess>>& processes)
{
    // A display that cannot exist: the Standalone runs without its window, from a settings file that selects
    // JACK. SIGINT makes the framework's application quit, and close its client, as a user's
    // quit does.
    testsupport::writeJackStandaloneSettings ({});

    processes.push_back (std::make_unique<SpawnedProcess> (
        std::vector<std::string> { KAVRO_STANDALONE_PATH },
        std::map<std::string, std::string> { { "JACK_DEFAULT_SERVER", server.name() }, { "DISPLAY", testsupport::noDisplay } },
        logIn ("standalone.log"),
        SIGINT));
    return { "KAVRO", "KAVRO" };
}

constexpr size_t chainLength = 16;

std::pair<std::string, std::string> startJalvChain (const JackServer& server, std::vector<std::unique_ptr<SpawnedProcess>>& processes)
{
    const auto bundles = juce::File (KAVRO_LV2_BUNDLE).getParentDirectory().getFullPathName().toStdString();

    for (size_t i = 0; i < chainLength; ++i)
        processes.push_back (std::make_unique<SpawnedProcess> (
            std::vector<std::string> { "jalv", "-x", "-n", clientName (i), KAVRO_LV2_URI },
            std::map<std::string, std::string> { { "JACK_DEFAULT_SERVER", server.name() }, { "LV2_PATH", bundles } },
            logIn (clientName (i) + ".log")));

    return { clientName (0), clientName (chainLength - 1) };
}

void BM_StandaloneAt64 (benchmark::State& state) { measure (state, 64, startStandalone, 1); }
void BM_StandaloneAt256 (benchmark::State& state) { measure (state, 256, startStandalone, 1); }
void BM_SixteenLv2InJalvAt256 (benchmark::State& state) { measure (state, 256, startJalvChain, chainLength); }
} // namespace

BENCHMARK (BM_StandaloneAt64)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (BM_StandaloneAt256)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (BM_SixteenLv2InJalvAt256)->Iterations (1)->Unit (benchmark::kSecond);

BENCHMARK_MAIN();
