// SPDX-License-Identifier: AGPL-3.0-or-later
// kavro-render: the plug-in's audio path, offline, over one audio file.
#include "RenderJob.h"
#include "RenderOptions.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>

int main (int argc, char** argv)
{
#ifdef SIGXFSZ
    // Past a file size limit a write should fail and be reported, not end the process
    // before it can clean up.
    std::signal (SIGXFSZ, SIG_IGN);
#endif

    const juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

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

    RenderJob job (*options);
    juce::String report;
    error = job.run (report);

    if (error.isNotEmpty())
    {
        std::cerr << "kavro-render: " << error << std::endl;
        return 1;
    }

    std::cout << report;
    return 0;
}
