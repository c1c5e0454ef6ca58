// SPDX-License-Identifier: AGPL-3.0-or-later
#include "ArdourSession.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts a command-line tool as a child process, waits for it by polling and reports how it ended,
// together with what it printed. The constructor creates the work folder first, because each run
// writes its log there. A run builds the environment and argument arrays, spawns the child with
// its streams redirected, and reads the log back once the child has been reaped.
extern char** environ;

juce::File ArdourSession::findLuaSession()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin");

    for (const auto& dir : juce::StringArray::fromTokens (path, ":", ""))
    {
        // A relative PATH entry becomes an empty File, which fails the check below and is skipped.
        const auto candidate = juce::File::isAbsolutePath (dir) ? juce::File (dir).getChildFile ("ardour7-lua") : juce::File();

        if (candidate.existsAsFile())
            return candidate;
    }

    // Returned without checking that it exists, so the caller has to test for that.
    return juce::File ("/usr/bin/ardour7-lua");
}

juce::File ArdourSession::vst3Scanner()
{
    return juce::File ("/usr/lib/ardour7/ardour-vst3-scanner");
}

ArdourSession::ArdourSession (const juce::File& workFolder)
    : folder (workFolder)
{
    folder.createDirectory();
}

ArdourSession::Run ArdourSession::run (const std::vector<std::string>& command,
                                       const std::map<std::string, std::string>& environment,
                                       int timeoutSeconds) const
{
    Run result;
    const auto logFile = folder.getNonexistentChildFile ("run", ".log");

    // The child's environment: ours, with the additions replacing any variable of that name.
    std::vector<std::string> envStrings;

    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry (*e);
        // "PATH=/usr/bin" gives "PATH"; an entry without '=' is taken whole.
        const auto name = entry.substr (0, entry.find ('='));

        if (environment.count (name) == 0)
            envStrings.push_back (entry);
    }

    for (const auto& [name, value] : environment)
        envStrings.push_back (name + "=" + value);

    std::vector<char*> envp;

    // Pointers are taken only once envStrings is complete: a later push_back could move the
    // strings and leave them dangling.
    for (auto& s : envStrings)
        envp.push_back (s.data());

    envp.push_back (nullptr);

    std::vector<std::string> args (command);
    std::vector<char*> argv;

    for (auto& a : args)
        argv.push_back (a.data());

    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, logFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Actions run in the order they were added, so stdout is already the log when stderr is made a
    // copy of it.
    posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

    // A process group of its own, so a time-out ends every process the tool started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup (&attributes, 0);

    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first element of the command must be a path to the
    // executable.
    const int spawnError = posix_spawn (&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);

    if (spawnError != 0)
        return result;

    result.started = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (timeoutSeconds);
    int status = 0;

    for (;;)
    {
        const auto done = waitpid (pid, &status, WNOHANG);

        if (done == pid)
            break;

        if (done < 0)
            return result;

        if (std::chrono::steady_clock::now() > deadline)
        {
            result.timedOut = true;
            // The negative pid addresses the group, whose id equals the child's pid because
            // setpgroup was given 0.
            kill (-pid, SIGKILL);
            // Reaps the killed child so that no zombie remains.
            waitpid (pid, &status, 0);
            break;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    result.exited = ! result.timedOut && WIFEXITED (status);
    // Exit code 3 gives 3; a time-out or a death by signal gives -1.
    result.exitCode = result.exited ? WEXITSTATUS (status) : -1;
    result.output = logFile.loadFileAsString();
    return result;
}
