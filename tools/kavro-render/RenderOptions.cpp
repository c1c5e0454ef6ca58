// SPDX-License-Identifier: AGPL-3.0-or-later
#include "RenderOptions.h"

#include "plugin/ParameterLayout.h"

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
           "       kavro-render [options] INPUT -o OUTPUT\n"
           "       kavro-render [options] INPUT... --out-dir DIR [--suffix TEXT]\n"
           "       kavro-render --analyze [options] INPUT...\n"
           "\n"
           "Runs KAVRO offline over audio files (WAV, AIFF, FLAC, Ogg Vorbis), one after another,\n"
           "and reports each output's true peak per channel and overall.\n"
           "\n"
           "Settings (applied to every file):\n"
           "  --trim DB          trim in dB, -24 to +24 in steps of 0.01 (default 0)\n"
           "  --invL, --invR     invert the polarity of the left / right channel\n"
           "  --mono             sum to mono, (L + R) / 2 on both sides\n"
           "  --balance N        balance, -100 (right lowered) to +100 (left lowered); default 0\n"
           "  --load-state FILE  restore a saved plug-in state before the options above apply\n"
           "  --target-tp DB     set the trim so that each output's true peak lands on DB dBTP\n"
           "                     (-60 to 0): the file is measured at the other settings first;\n"
           "                     the trim is rounded down to its 0.01 dB step and kept within\n"
           "                     -24..+24 dB, so the output is never above the target and within\n"
           "                     0.05 dB of it unless the range runs out. A file that would stay\n"
           "                     above the target even at -24 dB fails. Overrides --trim.\n"
           "  --same-gain        with --target-tp: one trim for all files, chosen so that the\n"
           "                     loudest meets the target; the balance between files is kept\n"
           "\n"
           "Output:\n"
           "  -o, --output FILE  the output of a single input\n"
           "  --out-dir DIR      outputs in DIR, named after their inputs\n"
           "  --suffix TEXT      added to each output's name in --out-dir (before the extension)\n"
           "  --float            write 32-bit float WAV instead of the input's format and depth\n"
           "  --block N          host block size in samples, 1 to 65536 (default 512)\n"
           "  --save-state FILE  save the plug-in's state after the run (a single input only)\n"
           "  --analyze          measure only, write nothing\n"
           "  --json             print one JSON document instead of the text report\n"
           "  --help             show this text\n"
           "\n"
           "Files:\n"
           "  Outputs and the state file are written to temporary files beside them and put in\n"
           "  place only when every file of that input's run is complete; a failed file changes\n"
           "  nothing, and the other files go on. No output may be an input (under any name or\n"
           "  link) or a folder, and no two inputs may write the same output. With settings that\n"
           "  change no sample (the defaults), an output is an exact copy of its input; otherwise\n"
           "  integer samples are scaled by 2^(bits-1) both ways, so no step is lost. A WAV or AIFF\n"
           "  file shorter than its header says is refused with an error, never padded with silence.\n"
           "\n"
           "Report (text, in the plug-in's level texts, decimal comma; or --json):\n"
           "  per file: input and output paths, format, channels, sample rate, bits, frames,\n"
           "  the settings applied (with the target and the trim it chose), the true peak per\n"
           "  channel and the maximum in dBTP, the sample peak in dBFS, the result and any error.\n"
           "  The true peak measures every sample's neighbourhood, the silence after the last\n"
           "  sample included, and is never below the sample peak.\n"
           "  JSON numbers have a decimal point and full precision; a level of minus infinity, or\n"
           "  of samples that are infinite or NaN, is null, with a \"why_null\" field. Errors also\n"
           "  go to standard error, one line each. A progress bar is drawn on standard error when\n"
           "  it is a terminal.\n"
           "\n"
           "Exit status: 0 every file done, 1 one or more files failed, 2 bad command line.\n";
}

juce::File RenderOptions::outputFor (const juce::File& input) const
{
    if (analyzeOnly)
        return {};

    if (outDir == juce::File())
        return output;

    const auto extension = floatOutput ? juce::String (".wav") : input.getFileExtension();
    return outDir.getChildFile (input.getFileNameWithoutExtension() + suffix + extension);
}

std::optional<RenderOptions> RenderOptions::parse (const juce::StringArray& args, juce::String& error)
{
    RenderOptions o;
    juce::StringArray positional;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    bool outputGiven = false;

    const auto needValue = [&] (int& i, const juce::String& name) -> std::optional<juce::String>
    {
        if (i + 1 >= args.size())
        {
            error = name + " needs a value";
            return {};
        }

        return args[++i];
    };

    const auto fail = [&] (const juce::String& message) -> std::optional<RenderOptions>
    {
        error = message;
        return {};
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
        if (a == "--analyze") { o.analyzeOnly = true; continue; }
        if (a == "--json") { o.json = true; continue; }
        if (a == "--same-gain") { o.sameGain = true; continue; }

        if (a == "--trim" || a == "--balance" || a == "--block" || a == "--target-tp")
        {
            const auto value = needValue (i, a);

            if (! value)
                return {};

            const auto number = parseNumber (*value);

            if (a == "--trim")
            {
                if (! number || *number < Parameters::trim.minimum || *number > Parameters::trim.maximum)
                    return fail ("--trim takes a number of dB from " + juce::String ((int) Parameters::trim.minimum) + " to +"
                                 + juce::String ((int) Parameters::trim.maximum) + ", not '" + *value + "'");

                o.trim = (float) *number;
            }
            else if (a == "--balance")
            {
                if (! number || *number < Parameters::balance.minimum || *number > Parameters::balance.maximum)
                    return fail ("--balance takes a number from " + juce::String ((int) Parameters::balance.minimum) + " to +"
                                 + juce::String ((int) Parameters::balance.maximum) + ", not '" + *value + "'");

                o.balance = (float) *number;
            }
            else if (a == "--target-tp")
            {
                if (! number || *number < lowestTarget || *number > highestTarget)
                    return fail ("--target-tp takes a number of dBTP from " + juce::String ((int) lowestTarget) + " to "
                                 + juce::String ((int) highestTarget) + ", not '" + *value + "'");

                o.targetTruePeak = *number;
            }
            else
            {
                if (! number || *number < 1.0 || *number > maxBlockSize || *number != std::floor (*number))
                    return fail ("--block takes a whole number of samples from 1 to " + juce::String (maxBlockSize)
                                 + ", not '" + *value + "'");

                o.blockSize = (int) *number;
            }

            continue;
        }

        if (a == "--load-state" || a == "--save-state" || a == "-o" || a == "--output" || a == "--out-dir")
        {
            const auto value = needValue (i, a);

            if (! value)
                return {};

            if (value->isEmpty())
                return fail (a + " needs a file name");

            const auto file = cwd.getChildFile (*value);

            if (a == "--load-state") o.loadState = file;
            else if (a == "--save-state") o.saveState = file;
            else if (a == "--out-dir") o.outDir = file;
            else { o.output = file; outputGiven = true; }

            continue;
        }

        if (a == "--suffix")
        {
            const auto value = needValue (i, a);

            if (! value)
                return {};

            if (value->containsAnyOf ("/\\") || value->containsChar (0))
                return fail ("--suffix may not hold a folder separator");

            o.suffix = *value;
            continue;
        }

        if (a.startsWith ("-") && a.length() > 1)
            return fail ("unknown option '" + a + "' (see --help)");

        positional.add (a);
    }

    const bool toFolder = o.outDir != juce::File();

    if (o.analyzeOnly && (outputGiven || toFolder || o.saveState != juce::File()))
        return fail ("--analyze writes nothing: no -o, --out-dir or --save-state");

    if (outputGiven && toFolder)
        return fail ("give either -o or --out-dir, not both");

    if (! o.analyzeOnly && ! outputGiven && ! toFolder)
    {
        // The short form: INPUT OUTPUT.
        if (positional.size() != 2)
            return fail ("expected INPUT and OUTPUT files (see --help)");

        o.output = cwd.getChildFile (positional[1]);
        positional.remove (1);
    }

    if (positional.isEmpty())
        return fail ("expected INPUT files (see --help)");

    if (outputGiven && positional.size() != 1)
        return fail ("-o takes the output of one input; use --out-dir for several");

    if (o.suffix.isNotEmpty() && ! toFolder)
        return fail ("--suffix names outputs in --out-dir");

    if (o.sameGain && ! o.targetTruePeak)
        return fail ("--same-gain goes with --target-tp");

    if (o.saveState != juce::File() && positional.size() != 1)
        return fail ("--save-state saves the state of a single input's run");

    if (toFolder && ! o.outDir.isDirectory())
        return fail ("--out-dir '" + o.outDir.getFullPathName() + "' is not a folder");

    for (const auto& p : positional)
        o.inputs.add (cwd.getChildFile (p));

    // No two inputs may write the same output.
    for (int i = 0; i < o.inputs.size(); ++i)
        for (int k = i + 1; k < o.inputs.size(); ++k)
            if (const auto out = o.outputFor (o.inputs[i]); out != juce::File() && out == o.outputFor (o.inputs[k]))
                return fail ("'" + o.inputs[i].getFullPathName() + "' and '" + o.inputs[k].getFullPathName()
                             + "' would both write '" + out.getFullPathName() + "'");

    return o;
}
