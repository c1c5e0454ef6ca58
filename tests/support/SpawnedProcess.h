// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <map>
#include <string>
#include <vector>

#include <csignal>

#include <sys/types.h>

/** A program a test starts and stops itself: its own process group, the test's environment
    with some variables added, standard input from a pipe the test holds open (so a program
    that reads commands waits rather than ends), and its output in a log file. The destructor
    stops it: SIGTERM (or the signal given) to the group, then SIGKILL if it has not ended
    within two seconds.
    A variable given an empty value is taken out of the environment. If the test itself is
    killed, the program gets SIGTERM from the system, so nothing is left running. */
class SpawnedProcess
{
public:
    SpawnedProcess (const std::vector<std::string>& command,
                    const std::map<std::string, std::string>& environment,
                    const std::string& logFile,
                    int stopSignal = SIGTERM);
    ~SpawnedProcess();

    SpawnedProcess (const SpawnedProcess&) = delete;
    SpawnedProcess& operator= (const SpawnedProcess&) = delete;

    bool started() const noexcept { return pid > 0; }

    /** True while the program runs (reaps it once it has ended). */
    bool isRunning();

    /** Stops it as the destructor does; returns true when it ended on that signal or by itself. */
    bool stop();

    /** What it has written to standard output and error so far. */
    std::string output() const;

private:
    pid_t pid = -1;
    int stopSignal = SIGTERM;
    int stdinPipe = -1;
    bool reaped = false;
    std::string log;
};
