// SPDX-License-Identifier: AGPL-3.0-or-later
#include "SpawnedProcess.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a child program with a merged environment and a log file for its output, then polls,
// stops and reaps it. The constructor prepares all strings and pointer arrays before forking, so
// the child only has to make system calls. Afterwards pid, stdinPipe and reaped carry the state:
// stop() relies on isRunning() to collect the exit status, and the destructor goes through stop().
extern char** environ;

SpawnedProcess::SpawnedProcess (const std::vector<std::string>& command,
                                const std::map<std::string, std::string>& environment,
                                const std::string& logFile,
                                int signalToStop)
    : stopSignal (signalToStop), log (logFile)
{
    std::map<std::string, std::string> variables;

    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry (*e);
        // Splits at the first equals sign, so "A=b=c" gives the name A and the value "b=c".
        const auto equals = entry.find ('=');

        if (equals != std::string::npos)
            variables[entry.substr (0, equals)] = entry.substr (equals + 1);
    }

    for (const auto& [name, value] : environment)
    {
        if (value.empty())
            variables.erase (name);
        else
            variables[name] = value;
    }

    std::vector<std::string> entries;

    for (const auto& [name, value] : variables)
        entries.push_back (name + "=" + value);

    // These point into the strings of entries and args, which must not change or go away before
    // the exec.
    std::vector<char*> envp, argv;

    for (auto& e : entries)
        envp.push_back (e.data());

    envp.push_back (nullptr);
    auto args = command;

    for (auto& a : args)
        argv.push_back (a.data());

    argv.push_back (nullptr);

    int fds[2];

    // On this return pid stays -1, so started() is false and stop() signals nothing.
    if (args.empty() || pipe2 (fds, O_CLOEXEC) != 0)
        return;

    const auto parent = getpid();
    pid = fork();

    if (pid == 0)
    {
        // Only async-signal-safe calls from here to the exec. The child goes when the test
        // does, even when the test is killed: a server left behind would hold its place in
        // the JACK registry, which has room for a few servers only.
        setpgid (0, 0);
        prctl (PR_SET_PDEATHSIG, SIGTERM);

        // The parent may have died before prctl took effect, in which case no death signal would
        // come.
        if (getppid() != parent)
            _exit (127);

        const int out = open (log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

        // Descriptors made by dup2 do not inherit close-on-exec, so these three survive the exec
        // while the originals close.
        if (out < 0 || dup2 (fds[0], STDIN_FILENO) < 0 || dup2 (out, STDOUT_FILENO) < 0 || dup2 (out, STDERR_FILENO) < 0)
            _exit (127);

        execvpe (argv[0], argv.data(), envp.data());
        _exit (127);
    }

    close (fds[0]);

    if (pid > 0)
        stdinPipe = fds[1];
    else
        close (fds[1]);
}

SpawnedProcess::~SpawnedProcess() { stop(); }

bool SpawnedProcess::isRunning()
{
    if (pid <= 0 || reaped)
        return false;

    int status = 0;

    // Once reaped, the pid may be reused by the system, so it must not be waited for or signalled
    // again.
    if (waitpid (pid, &status, WNOHANG) == pid)
        reaped = true;

    return ! reaped;
}

bool SpawnedProcess::stop()
{
    if (stdinPipe >= 0)
    {
        close (stdinPipe);
        stdinPipe = -1;
    }

    if (! isRunning())
        return pid > 0;

    // A negative pid addresses the whole process group.
    kill (-pid, stopSignal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);

    while (std::chrono::steady_clock::now() < deadline)
    {
        if (! isRunning())
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    kill (-pid, SIGKILL);
    int status = 0;
    waitpid (pid, &status, 0);
    reaped = true;
    return false;
}

std::string SpawnedProcess::output() const
{
    std::ifstream in (log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
