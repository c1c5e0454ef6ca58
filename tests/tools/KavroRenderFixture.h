// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

// kavro-render as a user runs it: a scratch folder, audio files made in it, and the built
// program run over them.
#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace rendertest
{
struct Result
{
    int exitCode;
    juce::String output;
};

/** A scratch folder with helpers to make audio files and run the tool in it. */
class KavroRender : public ::testing::Test
{
protected:
    void SetUp() override { dir.createDirectory(); }
    void TearDown() override { dir.deleteRecursively(); }

    Result run (const juce::StringArray& args) { return runWith ({}, args); }

    /** Runs the tool behind a prefix: a shell that sets a limit, or env -C for a working folder. */
    /** Only what the tool writes to standard output (its report), without standard error. */
    Result runForReport (const juce::StringArray& args) { return runWith ({}, args, juce::ChildProcess::wantStdOut); }

    static Result runWith (const juce::StringArray& prefix, const juce::StringArray& args, int streams = juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)
    {
        juce::StringArray command (prefix);
        command.add (KAVRO_RENDER_PATH);
        command.addArray (args);
        juce::ChildProcess process;

        if (! process.start (command, streams))
            return { -1, "could not start" };

        auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (30000);
        return { (int) process.getExitCode(), output };
    }

    /** The tool run with arguments as raw bytes (names that are not UTF-8), standard error
        and standard output together. */
    static Result runBytes (const std::vector<std::string>& args)
    {
        int pipeEnds[2];

        if (pipe (pipeEnds) != 0)
            return { -1, "no pipe" };

        const pid_t child = fork();

        if (child == 0)
        {
            dup2 (pipeEnds[1], STDOUT_FILENO);
            dup2 (pipeEnds[1], STDERR_FILENO);
            close (pipeEnds[0]);
            std::vector<char*> argv { const_cast<char*> (KAVRO_RENDER_PATH) };

            for (const auto& a : args)
                argv.push_back (const_cast<char*> (a.c_str()));

            argv.push_back (nullptr);
            execv (KAVRO_RENDER_PATH, argv.data());
            _exit (127);
        }

        close (pipeEnds[1]);
        std::string output;
        char chunk[4096];

        for (ssize_t n; (n = read (pipeEnds[0], chunk, sizeof (chunk))) > 0;)
            output.append (chunk, (size_t) n);

        close (pipeEnds[0]);
        int status = 0;
        waitpid (child, &status, 0);
        return { WIFEXITED (status) ? WEXITSTATUS (status) : -1, juce::String::fromUTF8 (output.data(), (int) output.size()) };
    }

    /** Every entry of the folder with what it holds (a file's bytes, a link's target, or its
        kind), to show that a failed run changed nothing. Pipes and devices are never read. */
    std::map<std::string, std::string> snapshot() const
    {
        namespace fs = std::filesystem;
        std::map<std::string, std::string> entries;

        for (const auto& entry : fs::recursive_directory_iterator (dir.getFullPathName().toStdString()))
        {
            const auto status = entry.symlink_status();
            auto& held = entries[entry.path().string()];

            if (fs::is_symlink (status))
                held = "link to " + fs::read_symlink (entry.path()).string();
            else if (fs::is_regular_file (status))
                held = juce::File (entry.path().string()).loadFileAsString().toStdString()
                       + "#" + std::to_string (fs::file_size (entry.path())) + "#" + std::to_string (fs::hard_link_count (entry.path()));
            else
                held = "kind " + std::to_string ((int) status.type());
        }

        return entries;
    }

    static void expectOneLineFailure (const Result& r, const char* message)
    {
        EXPECT_EQ (r.exitCode, 1) << r.output;
        EXPECT_TRUE (r.output.startsWith ("kavro-render: ")) << r.output;
        EXPECT_TRUE (r.output.contains (message)) << r.output;
        EXPECT_EQ (r.output.trim().indexOfChar ('\n'), -1) << r.output;
    }

    juce::String path (const char* name) const { return dir.getChildFile (name).getFullPathName(); }

    /** Writes channels of samples with the given format ("wav", "flac", "aiff") and depth. */
    void writeAudio (const char* name, const std::vector<std::vector<float>>& channels, int bits = 32, const char* extension = "wav", double rate = 48000.0)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        auto* format = formats.findFormatForFileExtension (extension);
        ASSERT_NE (format, nullptr);

        dir.getChildFile (name).deleteFile(); // an output stream would append to an old file
        auto stream = dir.getChildFile (name).createOutputStream();
        ASSERT_NE (stream, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (stream.get(), rate, (unsigned) channels.size(), bits, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();

        std::vector<const float*> pointers;

        for (auto& c : channels)
            pointers.push_back (c.data());

        writer->writeFromFloatArrays (pointers.data(), (int) channels.size(), (int) channels[0].size());
    }

    std::unique_ptr<juce::AudioFormatReader> readAudio (const char* name)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (dir.getChildFile (name)));
    }

    static std::vector<float> ramp (size_t n, float scale)
    {
        std::vector<float> v (n);

        for (size_t i = 0; i < n; ++i)
            v[i] = scale * std::sin (0.05f * (float) i);

        return v;
    }

    // Named after the process: ctest runs tests as parallel processes, and a name merely free
    // when asked could be taken by two of them at once (one would then delete the other's files).
    juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("kavro-render-test-" + juce::String ((int) getpid()), "", false);
};
} // namespace rendertest
