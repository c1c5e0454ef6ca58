// SPDX-License-Identifier: AGPL-3.0-or-later
#include "RenderOptions.h"

#include "plugin/ParameterLayout.h"

#include <cmath>
#include <functional>
#include <thread>

#include <sys/stat.h>

namespace
{
/** A whole decimal number, nothing else: "3.5", "-6", "+2". */
std::optional<double> parseNumber (const juce::String& text)
{
    // Blanks around the number are tolerated: a quoted " 3.5 " reads as 3.5.
    const auto t = text.trim();

    // strtod would also accept "inf", "nan" and hex such as "0x10"; the character list keeps those
    // out. The empty text needs its own test: strtod reads it as 0 with end at the terminator,
    // which would pass the check below.
    if (t.isEmpty() || ! t.containsOnly ("+-0123456789.eE"))
        return {};

    char* end = nullptr;
    // end will point into this string's buffer, so the string has to live until end has been
    // looked at.
    const auto utf8 = t.toStdString();
    const double v = std::strtod (utf8.c_str(), &end);

    // The whole text must have been consumed: "3.5.1" stops at the second point and a lone "-"
    // stops at its start, so both are refused. "1e999" is consumed whole but overflows to
    // infinity, which the last test catches.
    if (end == nullptr || *end != '\0' || ! std::isfinite (v))
        return {};

    return v;
}

juce::String asText (const std::string& bytes)
{
    // The length is passed along, so the text does not depend on a terminator. The result is for
    // matching and messages; whoever needs a file name must keep the bytes.
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

/** An option as it was given: the spelling used, which its messages repeat, and its value as
    text (numbers) and as the bytes it is (names, which need not be UTF-8). */
struct Given
{
    // For a switch, value and bytes stay empty. The spelling matters beyond messages: invert()
    // picks its channel by it.
    juce::String spelling, value;
    std::string bytes;
};

/** Puts an option into the options; a one-line message if its value will not do. */
using Take = std::function<juce::String (RenderOptions&, const Given&)>;

/** Where --help lists an option. */
enum class Section
{
    settings,
    output,
    unlisted
};

/** One option of the command line. The spellings are as --help lists them, "-o, --output";
    an option without a value name is a switch. The help's lines after the first are
    indented under it. */
struct Option
{
    const char* spellings;
    // Null marks a switch. readArguments() goes by this alone when it decides whether the next
    // argument belongs to the option, so a Take that reads given.value needs a name here.
    const char* valueName;
    Section section;
    Take take;
    const char* help;
};

/** The value of a field that may be unset: what a number is turned into. */
template <typename Field>
struct Stored
{
    using type = Field;
};

// Unwraps an optional so that number() can name the type to cast to: float for the optional trim,
// int for the plain blockSize.
template <typename Field>
struct Stored<std::optional<Field>>
{
    using type = Field;
};

// Makes the Take of a switch. Field is bool or an optional bool, and assigning true works for
// both. An optional field that is never switched on stays unset, which is different from false: no
// setting was asked for.
template <typename Field>
Take turnOn (Field RenderOptions::*field)
{
    return [field] (RenderOptions& o, const Given&)
    {
        o.*field = true;
        return juce::String();
    };
}

/** The numbers an option accepts, and what its message calls them. */
struct Range
{
    // Both ends are accepted values. They should be whole numbers, since describe() cuts them to
    // int for the message.
    double lowest, highest;
    const char* unit;
    bool whole = false;

    // The block size's { 1, 65536, "samples", true } gives "whole number of samples from 1 to
    // 65536". For -60 to 0 dBTP the upper end is not above zero, so it gets no plus sign: "number
    // of dBTP from -60 to 0". An empty unit drops the " of " as well.
    juce::String describe() const
    {
        // A range around zero shows the sign on both ends: -24 to +24.
        return juce::String (whole ? "whole number" : "number") + (*unit != '\0' ? juce::String (" of ") + unit : juce::String())
               + " from " + juce::String ((int) lowest) + " to " + (lowest < 0.0 && highest > 0.0 ? "+" : "")
               + juce::String ((int) highest);
    }
};

// Makes the Take of a numeric option. The field pointer and a copy of the range are captured, so
// one function serves fields of different types. If the option is given twice, the later value
// replaces the earlier one.
template <typename Field>
Take number (Field RenderOptions::*field, Range range)
{
    return [field, range] (RenderOptions& o, const Given& given)
    {
        const auto n = parseNumber (given.value);

        // The empty case has to be tested first, as the other tests read *n. With whole set, "2.5"
        // is refused but "1e3" passes as 1000, because the value counts and not how it was
        // written.
        if (! n || *n < range.lowest || *n > range.highest || (range.whole && *n != std::floor (*n)))
            return given.spelling + " takes a " + range.describe() + ", not '" + given.value + "'";

        // The range test above has to come before this cast: turning a double that is out of int's
        // range into an int is undefined behaviour.
        o.*field = static_cast<typename Stored<Field>::type> (*n);
        return juce::String();
    };
}

// Makes the Take of an option that names a file or folder. Nothing is looked up here; whether the
// name fits the other options is checked once all arguments have been read.
Take fileName (BytePath RenderOptions::*field)
{
    return [field] (RenderOptions& o, const Given& given)
    {
        // An empty path in RenderOptions means the option was not given, so -o "" would be taken
        // for a missing -o if it got through.
        if (given.value.isEmpty())
            return given.spelling + " needs a file name";

        // The path is made from the bytes, not from the text, so that a name that is not UTF-8
        // still reaches the file it means.
        o.*field = BytePath::fromArgument (given.bytes);
        return juce::String();
    };
}

juce::String takeSuffix (RenderOptions& o, const Given& given)
{
    // outputFor() puts the suffix in the middle of a file name, so a separator in it would move
    // the output out of --out-dir. An empty suffix is accepted and is the same as none.
    if (given.value.containsAnyOf ("/\\"))
        return "--suffix may not hold a folder separator";

    o.suffix = given.bytes;
    return {};
}

// Serves both spellings of one table row, so the help can show them on one line. Any spelling
// other than --invL means the right channel; keep that in mind before adding one to the row.
// Giving a switch twice leaves the channel inverted, it does not toggle back.
juce::String invert (RenderOptions& o, const Given& given)
{
    (given.spelling == "--invL" ? o.invL : o.invR) = true;
    return {};
}

// Shared by --target-tp and --max-tp, so the two accept the same levels.
const Range targetRange { RenderOptions::lowestTarget, RenderOptions::highestTarget, "dBTP" };
const Range loudnessRange { RenderOptions::lowestLoudness, RenderOptions::highestLoudness, "LUFS" };

// In the order --help lists them. A table reads best in columns, so it is laid out by hand.
// clang-format off
const Option optionTable[] {
    { "--trim", "DB", Section::settings, number (&RenderOptions::trim, { Parameters::trim.minimum, Parameters::trim.maximum, "dB" }),
      "trim in dB, -24 to +24 in steps of 0.01 (default 0)" },
    { "--invL, --invR", nullptr, Section::settings, invert,
      "invert the polarity of the left / right channel" },
    { "--mono", nullptr, Section::settings, turnOn (&RenderOptions::mono),
      "sum to mono, (L + R) / 2 on both sides" },
    { "--balance", "N", Section::settings, number (&RenderOptions::balance, { Parameters::balance.minimum, Parameters::balance.maximum, "" }),
      "balance, -100 (right lowered) to +100 (left lowered); default 0" },
    { "--load-state", "FILE", Section::settings, fileName (&RenderOptions::loadState),
      "restore a saved plug-in state before the options above apply" },
    { "--target-tp", "DB", Section::settings, number (&RenderOptions::targetTruePeak, targetRange),
      "set the trim so that each output's true peak lands on DB dBTP\n"
      "(-60 to 0): the file is measured at the other settings first;\n"
      "the trim is rounded down to its 0.01 dB step and kept within\n"
      "-24..+24 dB, so the output is never above the target and within\n"
      "0.05 dB of it unless the range runs out. A file that would stay\n"
      "above the target even at -24 dB fails. Overrides --trim." },
    { "--target-lufs", "L", Section::settings, number (&RenderOptions::targetLoudness, loudnessRange),
      "set the trim so that each output's integrated loudness lands on\n"
      "L LUFS (-70 to 0) within 0.1 LU: measured first at the other\n"
      "settings, the trim rounded to its 0.01 dB step. A file that\n"
      "needs more than +24 dB gets +24 dB and a warning; a file too\n"
      "short or too quiet to gate fails. Overrides --trim." },
    { "--max-tp", "DB", Section::settings, number (&RenderOptions::maxTruePeak, targetRange),
      "with --target-lufs: a true-peak ceiling (-60 to 0 dBTP) that the\n"
      "trim also keeps to; the lower of the two limits wins, and the\n"
      "report says which one set the trim" },
    { "--same-gain", nullptr, Section::settings, turnOn (&RenderOptions::sameGain),
      "with --target-tp or --target-lufs: one trim for all files. With\n"
      "--target-tp the loudest peak meets the target; with --target-lufs\n"
      "the loudest file meets the target and every file the ceiling.\n"
      "The balance between files is kept" },
    { "-o, --output", "FILE", Section::output, fileName (&RenderOptions::output),
      "the output of a single input" },
    { "--out-dir", "DIR", Section::output, fileName (&RenderOptions::outDir),
      "outputs in DIR, named after their inputs" },
    { "--suffix", "TEXT", Section::output, takeSuffix,
      "added to each output's name in --out-dir (before the extension)" },
    { "--float", nullptr, Section::output, turnOn (&RenderOptions::floatOutput),
      "write 32-bit float WAV instead of the input's format and depth" },
    { "--dither", nullptr, Section::output, turnOn (&RenderOptions::dither),
      "add triangular (TPDF) dither of one step before rounding to an\n"
      "integer output of 16 bits or fewer, when the settings change\n"
      "the gain (trim, balance or mono sum). Never at unity, which\n"
      "stays an exact copy. Seeded: the same run gives the same file" },
    { "--block", "N", Section::output, number (&RenderOptions::blockSize, { 1.0, RenderOptions::maxBlockSize, "samples", true }),
      "host block size in samples, 1 to 65536 (default 512)" },
    { "-j, --jobs", "N", Section::output, number (&RenderOptions::jobs, { 1.0, RenderOptions::maxJobs, "files", true }),
      "render N files at once (default: one for each processor core);\n"
      "the outputs are the same as one at a time, byte for byte, and\n"
      "the report keeps the order of the inputs" },
    { "--save-state", "FILE", Section::output, fileName (&RenderOptions::saveState),
      "save the plug-in's state after the run (a single input only)" },
    { "--analyze", nullptr, Section::output, turnOn (&RenderOptions::analyzeOnly),
      "measure only, write nothing" },
    { "--json", nullptr, Section::output, turnOn (&RenderOptions::json),
      "print one JSON document instead of the text report" },
    { "--help", nullptr, Section::output, turnOn (&RenderOptions::showHelp),
      "show this text" },
    { "-h", nullptr, Section::unlisted, turnOn (&RenderOptions::showHelp), "" },
};
// clang-format on

const Option* findOption (const juce::String& argument)
{
    // Finds the table row for an argument, or null if it is no option. The match is exact,
    // including case, so "--trim=3" finds nothing and readArguments() reports it as unknown. The
    // pointer leads into the static table and stays valid.
    for (const auto& option : optionTable)
    {
        // Comma and space each end a token, so "-o, --output" splits into "-o", an empty string
        // and "--output". The empty one must go, or an empty argument would match the first row
        // with two spellings.
        auto spellings = juce::StringArray::fromTokens (option.spellings, ", ", "");
        spellings.removeEmptyStrings();

        if (spellings.contains (argument))
            return &option;
    }

    return nullptr;
}

/** The options of a section as --help lists them: each option's spellings and value in a
    column, its help beside them. */
juce::String listOptions (Section section)
{
    // The column where help text starts, counted from 0. The label gets 19 characters and two
    // blanks follow, and the later lines of a help text are indented by the full 21.
    constexpr int helpColumn = 21;
    const auto indent = juce::String::repeatedString (" ", helpColumn);
    juce::String text;

    for (const auto& option : optionTable)
    {
        // Nothing asks for Section::unlisted, so -h is understood but does not show in the help.
        if (option.section != section)
            continue;

        const auto label = juce::String (option.spellings) + (option.valueName != nullptr ? juce::String (" ") + option.valueName : juce::String());
        // The longest labels, such as "-o, --output FILE", fill the 19 characters exactly with
        // their two leading blanks. Padding never shortens, so a longer label would push its first
        // help line out of the column.
        text << ("  " + label).paddedRight (' ', helpColumn - 2) << "  "
             << juce::StringArray::fromLines (option.help).joinIntoString ("\n" + indent) << "\n";
    }

    return text;
}

/** Takes the options into o and the other arguments, as bytes, into positional; stops at
    --help. A one-line message if an option is unknown or its value will not do. */
juce::String readArguments (const std::vector<std::string>& bytes, RenderOptions& o, std::vector<std::string>& positional)
{
    // Options and names may come in any order. There is no "--" to end the options: it is reported
    // as unknown like any other word that starts with a dash.
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        // Options and numbers as text; names stay bytes.
        const auto argument = asText (bytes[i]);

        if (const auto* option = findOption (argument))
        {
            Given given { argument, {}, {} };

            if (option->valueName != nullptr)
            {
                // The option was the last argument, so there is nothing to take.
                if (i + 1 >= bytes.size())
                    return argument + " needs a value";

                // The next argument is taken whatever it looks like, which is what lets "--trim
                // -6" work; it also means "-o --mono" writes to a file called "--mono". Advancing
                // i keeps the loop from reading the value again as an argument.
                given.bytes = bytes[++i];
                given.value = asText (given.bytes);
            }

            // With --help the error is empty and the rest of the line is not read, so mistakes
            // after it go unreported. A mistake before it still wins. parse() tells the two kinds
            // of early return apart by showHelp.
            if (const auto error = option->take (o, given); error.isNotEmpty() || o.showHelp)
                return error;

            continue;
        }

        // A lone "-" passes as a file name. A file whose name starts with a dash has to be given
        // as "./-x.wav".
        if (argument.startsWith ("-") && argument.length() > 1)
            return "unknown option '" + argument + "' (see --help)";

        // An empty argument also gets here; placeOutputs() and takeInputs() refuse it with a
        // message that fits its role.
        positional.push_back (bytes[i]);
    }

    return {};
}

/** Where the outputs go, -o, --out-dir or the short form INPUT OUTPUT, whose OUTPUT it takes
    from positional; what is left there are the inputs. */
juce::String placeOutputs (RenderOptions& o, std::vector<std::string>& positional)
{
    // Noted before the short form fills o.output below, so outputGiven keeps meaning that -o
    // itself was used.
    const bool outputGiven = ! o.output.isEmpty(), toFolder = ! o.outDir.isEmpty();

    if (o.analyzeOnly && (outputGiven || toFolder || ! o.saveState.isEmpty()))
        return "--analyze writes nothing: no -o, --out-dir or --save-state";

    if (outputGiven && toFolder)
        return "give either -o or --out-dir, not both";

    // With neither -o nor --out-dir the last of exactly two names is the output: "in.wav out.wav"
    // sets output to out.wav and leaves in.wav as the one input. One name or three are refused,
    // not guessed at.
    if (! o.analyzeOnly && ! outputGiven && ! toFolder)
    {
        // The short form: INPUT OUTPUT.
        if (positional.size() != 2)
            return "expected INPUT and OUTPUT files (see --help)";

        if (positional[1].empty())
            return "OUTPUT needs a file name";

        o.output = BytePath::fromArgument (positional[1]);
        positional.pop_back();
    }

    // Reached with no names at all after --analyze, -o or --out-dir; the short form has already
    // insisted on two.
    if (positional.empty())
        return "expected INPUT files (see --help)";

    if (outputGiven && positional.size() != 1)
        return "-o takes the output of one input; use --out-dir for several";

    // Applies to --analyze as well, which has no folder by this point.
    if (! o.suffix.empty() && ! toFolder)
        return "--suffix names outputs in --out-dir";

    return {};
}

/** Options that only go with others, or not with each other. */
juce::String checkTargets (const RenderOptions& o)
{
    // One trim for all files is derived from a target, so without one there is nothing to share.
    if (o.sameGain && ! o.targetTruePeak && ! o.targetLoudness)
        return "--same-gain goes with --target-tp or --target-lufs";

    if (o.targetTruePeak && o.targetLoudness)
        return "give --target-tp or --target-lufs, not both (--max-tp sets a ceiling with --target-lufs)";

    // As the test above rules out both targets together, this also refuses --max-tp next to
    // --target-tp.
    if (o.maxTruePeak && ! o.targetLoudness)
        return "--max-tp goes with --target-lufs";

    return {};
}

/** The inputs into o, once the state file and the output folder are known to fit them. */
juce::String takeInputs (RenderOptions& o, const std::vector<std::string>& inputs)
{
    // Several runs would all save to the same state file.
    if (! o.saveState.isEmpty() && inputs.size() != 1)
        return "--save-state saves the state of a single input's run";

    // The folder must exist already; it is not created here. stat follows links, so a link to a
    // folder is accepted. The test for an empty name comes first, so the disk is not asked when
    // --out-dir was not given.
    if (struct stat s {}; ! o.outDir.isEmpty() && (stat (o.outDir.c_str(), &s) != 0 || ! S_ISDIR (s.st_mode)))
        return "--out-dir '" + o.outDir.text() + "' is not a folder";

    for (const auto& p : inputs)
    {
        if (p.empty())
            return "an INPUT needs a file name";

        // The list is completed before the pair check below, which calls outputFor() and so needs
        // outDir, suffix and floatOutput to be final. With --float, a.wav and a.flac would both
        // become a.wav in the folder and are refused. With --analyze the outputs are empty and no
        // pair can clash.
        o.inputs.push_back (BytePath::fromArgument (p));
    }

    // No two inputs may write the same output.
    for (size_t i = 0; i < o.inputs.size(); ++i)
        for (size_t k = i + 1; k < o.inputs.size(); ++k)
            if (const auto out = o.outputFor (o.inputs[i]); ! out.isEmpty() && BytePath::sameFile (out, o.outputFor (o.inputs[k])))
                return "'" + o.inputs[i].text() + "' and '" + o.inputs[k].text() + "' would both write '" + out.text() + "'";

    return {};
}
} // namespace

// The option lists are built from optionTable, so a new row appears by itself. The prose around
// them is plain text, and so are the limits quoted in the table's help strings: both have to be
// kept in step with the code by hand.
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
           + listOptions (Section::settings)
           + "\n"
             "Output:\n"
           + listOptions (Section::output)
           + "\n"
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
    // hardware_concurrency() may return 0 when the count is unknown, so at least one job is made
    // sure of. A number given with --jobs is used as it is, even above the core count.
    return jobs > 0 ? jobs : juce::jmax (1, (int) std::thread::hardware_concurrency());
}

BytePath RenderOptions::outputFor (const BytePath& input) const
{
    if (analyzeOnly)
        return {};

    // The same path comes back whatever the input, which is sound because placeOutputs() lets a
    // single output go with one input only.
    if (outDir.isEmpty())
        return output;

    // With the suffix "-x", song.flac becomes song-x.flac, or song-x.wav with --float. The folder
    // the input came from plays no part, so inputs of the same name from two folders clash and
    // takeInputs() refuses them.
    const auto extension = floatOutput ? std::string (".wav") : input.extension();
    return outDir.child (input.stem() + suffix + extension);
}

std::optional<RenderOptions> RenderOptions::parse (const std::vector<std::string>& bytes, juce::String& error)
{
    RenderOptions o;
    std::vector<std::string> positional;
    // Each step runs only if the ones before it found nothing wrong, so the first problem is the
    // one reported. placeOutputs() must come before takeInputs(), because it removes the short
    // form's OUTPUT from the names that become inputs.
    auto why = readArguments (bytes, o, positional);

    // Help succeeds without any inputs and with the later checks left out, so a caller has to look
    // at showHelp before it uses the rest.
    if (why.isEmpty() && o.showHelp)
        return o;

    if (why.isEmpty())
        why = placeOutputs (o, positional);

    if (why.isEmpty())
        why = checkTargets (o);

    if (why.isEmpty())
        why = takeInputs (o, positional);

    if (why.isNotEmpty())
    {
        // error is written on failure only; on success it keeps whatever the caller had in it.
        error = why;
        return {};
    }

    return o;
}
