// SPDX-License-Identifier: AGPL-3.0-or-later
#include "JackServer.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include <jack/jack.h>
#include <unistd.h>

namespace
{
std::string uniqueName()
{
    static std::atomic<int> counter { 0 };
    std::random_device random;
    return "kavro-test-" + std::to_string (getpid()) + "-" + std::to_string (counter++) + "-" + std::to_string (random() % 1000000);
}
} // namespace

JackServer::JackServer (const Settings& settings, const std::string& logFile)
    : serverName (uniqueName())
{
    // A generous client time-out (four times the default): on a loaded two-core machine a
    // cycle may take far longer than one period, and the server must wait for it rather than
    // drop the client. Not longer: a client that dies stalls every cycle by that much until
    // the server has taken it out.
    process = std::make_unique<SpawnedProcess> (
        std::vector<std::string> { "jackd", "--name", serverName, "--sync", "--timeout", "2000", "-d", "dummy", "--rate", std::to_string (settings.sampleRate), "--period", std::to_string (settings.period), "--capture", std::to_string (settings.systemPorts), "--playback", std::to_string (settings.systemPorts) },
        std::map<std::string, std::string> {},
        logFile);
}

bool JackServer::installed()
{
    return std::system ("command -v jackd>/dev/null 2>&1") == 0;
}

bool JackServer::isReady()
{
    if (ready || ! process->started())
        return ready;

    // Until the server is up, every attempt makes the library print that there is none.
    jack_set_error_function ([] (const char*) {});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    while (std::chrono::steady_clock::now() < deadline && process->isRunning())
    {
        jack_status_t status {};
        const auto options = static_cast<jack_options_t> (JackNoStartServer | JackServerName);

        if (auto* client = jack_client_open ("kavro-ready", options, &status, serverName.c_str()))
        {
            jack_client_close (client);
            ready = true;
            break;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    jack_set_error_function ([] (const char* message)
                             { std::fprintf (stderr, "JACK: %s\n", message); });
    return ready;
}
