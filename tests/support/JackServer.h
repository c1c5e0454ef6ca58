// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "support/SpawnedProcess.h"

#include <memory>
#include <string>

/** A JACK server of the test's own: jackd -n with a name no other run can take, the dummy
    back end, in synchronous mode (the server runs the graph in order in every cycle, so a
    loaded machine cannot put a client a cycle behind). The clients of the test reach it by
    that name (JACK_DEFAULT_SERVER for child processes). Stopped by the destructor. */
class JackServer
{
public:
    struct Settings
    {
        int sampleRate = 48000;
        int period = 64;
        int systemPorts = 2; // capture and playback ports of the dummy "system" client
    };

    JackServer (const Settings& settings, const std::string& logFile);

    /** True when the JACK server (jackd) is on PATH. */
    static bool installed();

    /** True once a client could connect (waits for it up to ten seconds at the first call). */
    bool isReady();

    const std::string& name() const noexcept { return serverName; }
    std::string output() const { return process->output(); }

private:
    std::string serverName;
    std::unique_ptr<SpawnedProcess> process;
    bool ready = false;
};
