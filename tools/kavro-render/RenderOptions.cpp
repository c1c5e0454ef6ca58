// SPDX-License-Identifier: AGPL-3.0-or-later
#include "RenderOptions.h"

#include "plugin/ParameterLayout.h"

#include <cmath>
#include <thread>

#include <sys/stat.h>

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
           "Runs KAVRO offline over audio files (WAV, RF64, W64, AIFF, FLAC, CAF, Ogg Vorbis and\n"
           "Opus, MP3), several at once, and reports each output's true peak and loudness.\n"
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
           "  --target-lufs L    set the trim so that each output's integrated loudness lands on\n"
           "                     L LUFS (-70 to 0) within 0.1 LU: measured first at the other\n"
           "                     settings, the trim rounded to its 0.01 dB step. A file that\n"
           "                     needs more than +24 dB gets +24 dB and a warning; a file too\n"
           "                     short or too quiet to gate fails. Overrides --trim.\n"
           "  --max-tp DB        with --target-lufs: a true-peak ceiling (-60 to 0 dBTP) that the\n"
           "                     trim also keeps to; the lower of the two limits wins, and the\n"
           "                     report says which one set the trim\n"
           "  --same-gain        with --target-tp or --target-lufs: one trim for all files. With\n"
           "                     --target-tp the loudest peak meets the target; with --target-lufs\n"
           "                     the loudest file meets the target and every file the ceiling.\n"
           "                     The balance between files is kept\n"
           "\n"
           "Output:\n"
           "  -o, --output FILE  the output of a single input\n"
           "  --out-dir DIR      outputs in DIR, named after their inputs\n"
           "  --suffix TEXT      added to each output's name in --out-dir (before the extension)\n"
           "  --float            write 32-bit float WAV instead of the input's format and depth\n"
           "  --dither           add triangular (TPDF) dither of one step before rounding to an\n"
           "                     integer output of 16 bits or fewer, when the settings change\n"
           "                     the gain (trim, balance or mono sum). Never at unity, which\n"
           "                     stays an exact copy. Seeded: the same run gives the same file\n"
           "  --block N          host block size in samples, 1 to 65536 (default 512)\n"
           "  -j, --jobs N       render N files at once (default: one for each processor core);\n"
           "                     the outputs are the same as one at a time, byte for byte, and\n"
           "                     the report keeps the order of the inputs\n"
           "  --save-state FILE  save the plug-in's state after the run (a single input only)\n"
           "  --analyze          measure only, write nothing\n"
           "  --json             print one JSON document instead of the text report\n"
           "  --help             show this text\n"
           "\n"
           "Files:\n"
           "  Outputs and the state file are written to temporary files beside them and put in\n"
           "  place only when every file of that input's run is complete; a failed file changes\n"
           "  nothing, and the other files go on. No output may be an input (under any name or\n"
           "  link) or a folder, and no two inputs may write the same output. Names are bytes, as\n"
           "  the system has them (reports show bytes that are not UTF-8 as U+FFFD), and a name\n"
           "  through a link or \"..\" means the file the system finds there.\n"
           "  With settings that change no sample (the defaults), an output is an exact copy of\n"
           "  its input. Otherwise it keeps the input's format and encoding: integer samples of up\n"
           "  to 24 bits are scaled by 2^(bits-1) both ways, so no step is lost; 32-bit integers\n"
           "  pass through the plug-in's 32-bit float, which holds 24 significant bits. Lossy\n"
           "  formats (Ogg Vorbis, Opus, MP3) are decoded and encoded again at the encoder's\n"
           "  highest quality, which loses a little each time; --float keeps every bit of the\n"
           "  processed audio. A file whose header promises more than it holds, or that cannot\n"
           "  be decoded to its end, is refused with an error, never padded with silence.\n"
           "\n"
           "Report (text, in the plug-in's level texts, decimal comma; or --json):\n"
           "  per file: input and output paths, format, channels, sample rate, bits, frames,\n"
           "  the settings applied (with the target and the trim it chose), the true peak per\n"
           "  channel and the maximum in dBTP, the sample peak in dBFS, the loudness (ITU-R\n"
           "  BS.1770-4: integrated, and the maximum momentary and short-term, in LUFS; the\n"
           "  loudness range by EBU Tech 3342, in LU), the result and any error or warning.\n"
           "  The true peak measures every sample's neighbourhood, the silence after the last\n"
           "  sample included, and is never below the sample peak.\n"
           "  JSON numbers have a decimal point and full precision; a level of minus infinity, or\n"
           "  of samples that are infinite or NaN, is null, with a \"why_null\" field, and so is a\n"
           "  loudness the gates leave without a value (silence, or a file too short). Errors and\n"
           "  warnings also go to standard error, one line each. A progress bar is drawn on\n"
           "  standard error when it is a terminal.\n"
           "\n"
           "Exit status: 0 every file done, 1 one or more files failed, 2 bad command line.\n";
}

int RenderOptions::jobsToRun() const
{
    return jobs > 0 ? jobs : juce::jmax (1, (int) std::thread::hardware_concurrency());
}

BytePath RenderOptions::outputFor (const BytePath& input) const
{
    if (analyzeOnly)
        return {};

    if (outDir.isEmpty())
        return output;

    const auto extension = floatOutput ? std::string (".wav") : input.extension();
    return outDir.child (input.stem() + suffix + extension);
}

std::optional<RenderOptions> RenderOptions::parse (const std::vector<std::string>& bytes, juce::String& error)
{
    RenderOptions o;
    std::vector<std::string> positional;
    bool outputGiven = false;

    // Options and numbers as text; names stay bytes.
    juce::StringArray args;

    for (const auto& b : bytes)
        args.add (juce::String::fromUTF8 (b.data(), (int) b.size()));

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

        if (a == "--invL")
        {
            o.invL = true;
            continue;
        }
        if (a == "--invR")
        {
            o.invR = true;
            continue;
        }
        if (a == "--mono")
        {
            o.mono = true;
            continue;
        }
        if (a == "--float")
        {
            o.floatOutput = true;
            continue;
        }
        if (a == "--dither")
        {
            o.dither = true;
            continue;
        }
        if (a == "--analyze")
        {
            o.analyzeOnly = true;
            continue;
        }
        if (a == "--json")
        {
            o.json = true;
            continue;
        }
        if (a == "--same-gain")
        {
            o.sameGain = true;
            continue;
        }

        if (a == "--trim" || a == "--balance" || a == "--block" || a == "--target-tp" || a == "--max-tp" || a == "--target-lufs"
            || a == "-j" || a == "--jobs")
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
            else if (a == "--target-tp" || a == "--max-tp")
            {
                if (! number || *number < lowestTarget || *number > highestTarget)
                    return fail (a + " takes a number of dBTP from " + juce::String ((int) lowestTarget) + " to "
                                 + juce::String ((int) highestTarget) + ", not '" + *value + "'");

                (a == "--target-tp" ? o.targetTruePeak : o.maxTruePeak) = *number;
            }
            else if (a == "--target-lufs")
            {
                if (! number || *number < lowestLoudness || *number > highestLoudness)
                    return fail ("--target-lufs takes a number of LUFS from " + juce::String ((int) lowestLoudness) + " to "
                                 + juce::String ((int) highestLoudness) + ", not '" + *value + "'");

                o.targetLoudness = *number;
            }
            else if (a == "-j" || a == "--jobs")
            {
                if (! number || *number < 1.0 || *number > maxJobs || *number != std::floor (*number))
                    return fail (a + " takes a whole number of files from 1 to " + juce::String (maxJobs) + ", not '" + *value + "'");

                o.jobs = (int) *number;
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

            const auto file = BytePath::fromArgument (bytes[(size_t) i]);

            if (a == "--load-state")
                o.loadState = file;
            else if (a == "--save-state")
                o.saveState = file;
            else if (a == "--out-dir")
                o.outDir = file;
            else
            {
                o.output = file;
                outputGiven = true;
            }

            continue;
        }

        if (a == "--suffix")
        {
            const auto value = needValue (i, a);

            if (! value)
                return {};

            if (value->containsAnyOf ("/\\"))
                return fail ("--suffix may not hold a folder separator");

            o.suffix = bytes[(size_t) i];
            continue;
        }

        if (a.startsWith ("-") && a.length() > 1)
            return fail ("unknown option '" + a + "' (see --help)");

        positional.push_back (bytes[(size_t) i]);
    }

    const bool toFolder = ! o.outDir.isEmpty();

    if (o.analyzeOnly && (outputGiven || toFolder || ! o.saveState.isEmpty()))
        return fail ("--analyze writes nothing: no -o, --out-dir or --save-state");

    if (outputGiven && toFolder)
        return fail ("give either -o or --out-dir, not both");

    if (! o.analyzeOnly && ! outputGiven && ! toFolder)
    {
        // The short form: INPUT OUTPUT.
        if (positional.size() != 2)
            return fail ("expected INPUT and OUTPUT files (see --help)");

        if (positional[1].empty())
            return fail ("OUTPUT needs a file name");

        o.output = BytePath::fromArgument (positional[1]);
        positional.pop_back();
    }

    if (positional.empty())
        return fail ("expected INPUT files (see --help)");

    if (outputGiven && positional.size() != 1)
        return fail ("-o takes the output of one input; use --out-dir for several");

    if (! o.suffix.empty() && ! toFolder)
        return fail ("--suffix names outputs in --out-dir");

    if (o.sameGain && ! o.targetTruePeak && ! o.targetLoudness)
        return fail ("--same-gain goes with --target-tp or --target-lufs");

    if (o.targetTruePeak && o.targetLoudness)
        return fail ("give --target-tp or --target-lufs, not both (--max-tp sets a ceiling with --target-lufs)");

    if (o.maxTruePeak && ! o.targetLoudness)
        return fail ("--max-tp goes with --target-lufs");

    if (! o.saveState.isEmpty() && positional.size() != 1)
        return fail ("--save-state saves the state of a single input's run");

    if (struct stat s {}; toFolder && (stat (o.outDir.c_str(), &s) != 0 || ! S_ISDIR (s.st_mode)))
        return fail ("--out-dir '" + o.outDir.text() + "' is not a folder");

    for (const auto& p : positional)
    {
        if (p.empty())
            return fail ("an INPUT needs a file name");

        o.inputs.push_back (BytePath::fromArgument (p));
    }

    // No two inputs may write the same output.
    for (size_t i = 0; i < o.inputs.size(); ++i)
        for (size_t k = i + 1; k < o.inputs.size(); ++k)
            if (const auto out = o.outputFor (o.inputs[i]); ! out.isEmpty() && BytePath::sameFile (out, o.outputFor (o.inputs[k])))
                return fail ("'" + o.inputs[i].text() + "' and '" + o.inputs[k].text() + "' would both write '" + out.text() + "'");

    return o;
}
