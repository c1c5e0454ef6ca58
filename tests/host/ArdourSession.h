// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <vector>

/** Runs Ardour's headless tools for the host tests: each run is a child process with its own
    environment additions, its output captured in a log file, and a hard time limit after
    which the whole process group is killed. */
class ArdourSession
{
public:
    struct Run
    {
        bool started = false;
        bool timedOut = false;
        bool exited = false; // false when it ended on a signal (Ardour 7 sometimes aborts at shutdown)
        int exitCode = -1;
        juce::String output;
    };

    /** ardour7-lua on PATH, or a non-existent file when Ardour is not installed. */
    static juce::File findLuaSession();

    /** Ardour's VST3 scanner, which must index a VST3 bundle before a session can load it. */
    static juce::File vst3Scanner();

    explicit ArdourSession (const juce::File& workFolder);

    Run run (const std::vector<std::string>& command,
             const std::map<std::string, std::string>& environment,
             int timeoutSeconds) const;

    const juce::File& getWorkFolder() const noexcept { return folder; }

private:
    juce::File folder;
};
