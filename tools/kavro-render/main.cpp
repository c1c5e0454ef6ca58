// SPDX-License-Identifier: AGPL-3.0-or-later
// kavro-render: the plug-in's audio path, offline, over audio files.
#include "RenderBatch.h"
#include "RenderOptions.h"
#include "RenderReport.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>

#include <unistd.h>

namespace
{
/** A bar on standard error, redrawn when the whole percentage changes; only on a terminal,
    so that nothing extra reaches a pipe or a file. */
class ProgressBar
{
public:
    void show (const BytePath& input, double done)
    {
        const int percent = juce::jlimit (0, 100, (int) (done * 100.0));

        if (input == current && percent == shown)
            return;

        current = input;
        shown = percent;
        const int filled = percent * width / 100;
        std::cerr << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), ' ') << "] "
                  << percent << "% " << input.fileNameText().toStdString() << "\033[K" << std::flush;
    }

    ~ProgressBar()
    {
        if (shown >= 0)
            std::cerr << "\r\033[K" << std::flush;
    }

private:
    static constexpr int width = 30;
    BytePath current;
    int shown = -1;
};
} // namespace

int main (int argc, char** argv)
{
#ifdef SIGXFSZ
    // Past a file size limit a write should fail and be reported, not end the process
    // before it can clean up.
    std::signal (SIGXFSZ, SIG_IGN);
#endif

    const juce::ScopedJuceInitialiser_GUI framework;

    // Names are bytes, in whatever encoding they were made.
    const std::vector<std::string> args (argv + 1, argv + argc);

    juce::String error;
    const auto options = RenderOptions::parse (args, error);

    if (! options)
    {
        std::cerr << "kavro-render: " << error << std::endl;
        return 2;
    }

    if (options->showHelp)
    {
        std::cout << RenderOptions::usage();
        return 0;
    }

    std::vector<RenderResult> results;
    {
        std::optional<ProgressBar> bar;

        if (isatty (STDERR_FILENO) != 0)
            bar.emplace();

        RenderBatch batch (*options);

        if (bar)
            batch.onProgress = [&bar] (const BytePath& input, double done)
            { bar->show (input, done); };

        results = batch.run();
    }

    bool anyDone = false, anyFailed = false;

    for (const auto& r : results)
    {
        if (r.error.isNotEmpty())
            std::cerr << "kavro-render: " << r.error << std::endl;
        else if (r.warning.isNotEmpty())
            std::cerr << "kavro-render: warning: " << r.warning << std::endl;

        anyDone = anyDone || r.error.isEmpty();
        anyFailed = anyFailed || r.error.isNotEmpty();
    }

    if (options->json)
        std::cout << RenderReport::json (results);
    else if (anyDone)
        std::cout << RenderReport::text (results);

    return anyFailed ? 1 : 0;
}
