// SPDX-License-Identifier: AGPL-3.0-or-later
#include "RenderOptions.h"

#include <cmath>

namespace
{
/** A whole decimal number, nothing else: "3.5", "-6", "+2". */
std::optional<double> parseNumber (const juce::String& text)
{
    const auto t = text.trim();

    if (t.isEmpty() || ! t.containsOnly ("+-0123456789.eE"))
        return {};

    char* end = nullptr;
    const auto utf8 = t.toStdString();
    const double v = std::strtod (utf8.c_str(), &end);

    if (end == nullptr || *end != '\0' || ! std::isfinite (v))
        return {};

    return v;
}
} // namespace

juce::String RenderOptions::usage()
{
    return "Usage: kavro-render [options] INPUT OUTPUT\n"
           "\n"
           "Runs KAVRO offline over an audio file (WAV, AIFF, FLAC, Ogg Vorbis) and prints the\n"
           "output's true peak per channel and overall.\n"
           "\n"
           "Options:\n"
           "  --trim DB          trim in dB, -24 to +24 (default 0)\n"
           "  --invL, --invR     invert the polarity of the left / right channel\n"
           "  --mono             sum to mono, (L + R) / 2 on both sides\n"
           "  --balance N        balance, -100 (right lowered) to +100 (left lowered); default 0\n"
           "  --block N          host block size in samples, 1 to 65536 (default 512)\n"
           "  --float            write 32-bit float WAV instead of the input's format and depth\n"
           "  --load-state FILE  restore a saved plug-in state before the options above apply\n"
           "  --save-state FILE  save the plug-in's state after the run\n"
           "  --help             show this text\n"
           "\n"
           "Files:\n"
           "  The output and the state file are written to temporary files beside them and put in\n"
           "  place only when every file of the run is complete; a failed run changes no file.\n"
           "  OUTPUT may not be the input (under any name or link) nor a folder. With settings\n"
           "  that change no sample (the defaults), OUTPUT is an exact copy of INPUT; otherwise\n"
           "  integer samples are scaled by 2^(bits-1) both ways, so no step is lost. A WAV or AIFF\n"
           "  file shorter than its header says is refused with an error, never padded with silence.\n"
           "\n"
           "Exit status: 0 done, 1 the run failed (nothing written), 2 bad command line.\n";
}

std::optional<RenderOptions> RenderOptions::parse (const juce::StringArray& args, juce::String& error)
{
    RenderOptions o;
    juce::StringArray positional;

    const auto needValue = [&] (int& i, const juce::String& name) -> std::optional<juce::String>
    {
        if (i + 1 >= args.size())
        {
            error = name + " needs a value";
            return {};
        }

        return args[++i];
    };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];

        if (a == "--help" || a == "-h")
        {
            o.showHelp = true;
            return o;
        }

        if (a == "--invL") { o.invL = true; continue; }
        if (a == "--invR") { o.invR = true; continue; }
        if (a == "--mono") { o.mono = true; continue; }
        if (a == "--float") { o.floatOutput = true; continue; }

        if (a == "--trim" || a == "--balance" || a == "--block")
        {
            const auto value = needValue (i, a);

            if (! value)
                return {};

            const auto number = parseNumber (*value);

            if (a == "--trim")
            {
                if (! number || *number < -24.0 || *number > 24.0)
                {
                    error = "--trim takes a number of dB from -24 to +24, not '" + *value + "'";
                    return {};
                }

                o.trim = (float) *number;
            }
            else if (a == "--balance")
            {
                if (! number || *number < -100.0 || *number > 100.0)
                {
                    error = "--balance takes a number from -100 to +100, not '" + *value + "'";
                    return {};
                }

                o.balance = (float) *number;
            }
            else
            {
                if (! number || *number < 1.0 || *number > maxBlockSize || *number != std::floor (*number))
                {
                    error = "--block takes a whole number of samples from 1 to " + juce::String (maxBlockSize)
                            + ", not '" + *value + "'";
                    return {};
                }

                o.blockSize = (int) *number;
            }

            continue;
        }

        if (a == "--load-state" || a == "--save-state")
        {
            const auto value = needValue (i, a);

            if (! value)
                return {};

            if (value->isEmpty())
            {
                error = a + " needs a file name";
                return {};
            }

            (a == "--load-state" ? o.loadState : o.saveState) = juce::File::getCurrentWorkingDirectory().getChildFile (*value);
            continue;
        }

        if (a.startsWith ("-") && a.length() > 1)
        {
            error = "unknown option '" + a + "' (see --help)";
            return {};
        }

        positional.add (a);
    }

    if (positional.size() != 2)
    {
        error = "expected INPUT and OUTPUT files (see --help)";
        return {};
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    o.input = cwd.getChildFile (positional[0]);
    o.output = cwd.getChildFile (positional[1]);
    return o;
}
