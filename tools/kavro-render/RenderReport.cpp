// SPDX-License-Identifier: AGPL-3.0-or-later
#include "RenderReport.h"

#include "plugin/Identity.h"
#include "plugin/LevelText.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace
{
// A middle dot between blanks. The bytes are marked as UTF-8 because a plain char pointer given to
// juce::String is meant for ASCII.
const juce::String dot { juce::CharPointer_UTF8 (" \xc2\xb7 ") };

juce::String onOff (bool on, const char* whenOn, const char* whenOff)
{
    return on ? whenOn : whenOff;
}

/** "16-bit", "32-bit float", or "coded" for lossy and companded encodings. */
juce::String depth (int bits, bool isFloat)
{
    // No bit count means the encoding has no fixed sample size. The JSON report gives null for the
    // same case.
    if (bits <= 0)
        return "coded";

    return juce::String (bits) + "-bit" + (isFloat ? " float" : "");
}

// Writes one finished file's part of the text report. text() leaves failed results out, so the
// fields here are taken as filled in.
void textBlock (juce::String& out, const RenderResult& r)
{
    const auto channels = r.channels == 1 ? juce::String ("mono") : juce::String ("stereo");
    out << "input:    " << r.input.fileNameText() << " (" << r.format << ", " << channels << ", "
        << juce::String (r.sampleRate, 0) << " Hz, " << depth (r.bits, r.isFloat) << ", " << juce::String (r.frames) << " samples)\n";
    out << "settings: trim " << formatTrimDb (r.trimDb) << dot << "polarity L " << onOff (r.invL, "inverted", "normal")
        << dot << "polarity R " << onOff (r.invR, "inverted", "normal") << dot << "mono " << onOff (r.mono, "on", "off")
        << dot << "balance " << formatNumber (r.balance, 0) << dot << "block " << r.blockSize << "\n";

    // The target and the trim it led to stand together. The command line accepts one kind of
    // target at a time, so a run set up there prints this line or the loudness one below, not
    // both.
    if (r.targetTruePeak)
        out << "target:   " << formatNumber (*r.targetTruePeak, 1) << " dBTP" << dot << "trim applied "
            << formatTrimDb (r.trimDb) << "\n";

    if (r.targetLoudness)
    {
        out << "target:   " << formatNumber (*r.targetLoudness, 1) << " LUFS";

        // The ceiling sits inside the loudness target because --max-tp is refused without
        // --target-lufs.
        if (r.maxTruePeak)
            out << dot << "ceiling " << formatNumber (*r.maxTruePeak, 1) << " dBTP";

        out << dot << "trim applied " << formatTrimDb (r.trimDb) << (r.trimSetBy.isNotEmpty() ? ", set by " + r.trimSetBy : juce::String()) << "\n";
    }

    if (r.warning.isNotEmpty())
        out << "warning:  " << r.warning << "\n";

    // An empty path means that nothing was written.
    if (r.output.isEmpty())
        out << "output:   none (analysis only)\n";
    else
        out << "output:   " << r.output.fileNameText() << " (" << r.outputFormat << ", " << depth (r.outputBits, r.outputIsFloat)
            << (r.dithered ? ", dithered" : "") << ")\n";

    // Both labels are 15 characters wide, like the mono, maximum and sample peak labels below, so
    // the levels line up. A new label should keep that width.
    const char* labels[] = { "true peak L:   ", "true peak R:   " };

    // The labels and the peak array hold two entries each, so channels must not be above 2.
    for (int c = 0; c < r.channels; ++c)
        out << (r.channels == 1 ? "true peak:     " : labels[c]) << formatPeakDb (r.truePeak[(size_t) c]) << " dBTP\n";

    out << "true peak max: " << formatPeakDb (r.truePeakMax) << " dBTP\n";
    out << "sample peak:   " << formatPeakDb (r.samplePeakMax) << " dBFS\n";

    // An unset loudness is shown as "none": a number would look like a measurement where there was
    // nothing to measure.
    const auto lufs = [] (const std::optional<double>& v, const char* unit)
    { return v ? formatNumber (*v, 1) + " " + unit : juce::String ("none"); };
    out << "loudness:      " << lufs (r.integratedLoudness, "LUFS") << " integrated" << dot << "range "
        << lufs (r.loudnessRange, "LU") << dot << "max momentary " << lufs (r.maxMomentaryLoudness, "LUFS") << dot
        << "max short-term " << lufs (r.maxShortTermLoudness, "LUFS") << "\n";
}

//==============================================================================
juce::String jsonString (const juce::String& s)
{
    juce::String out ("\"");

    // Goes through the text by character, not by byte, so one outside ASCII is copied whole.
    // getAndAdvance() moves p, which is why the loop has no step of its own.
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '"' || c == '\\')
            out << "\\" << juce::String::charToString (c);
        else if (c == '\n')
            out << "\\n";
        else if (c == '\t')
            out << "\\t";
        else if (c < 0x20)
            out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
        else
            out << juce::String::charToString (c);
    }

    return out + "\"";
}

/** The shortest text that reads back as the same double, with a decimal point whatever the
    locale. */
juce::String jsonNumber (double v)
{
    // The longest shortest form of a double has 24 characters, as in -2.2250738585072014e-308, so
    // 32 are enough and the error code is not looked at. v has to be finite: to_chars would write
    // "inf" or "nan", which are not JSON.
    char text[32];
    const auto end = std::to_chars (text, text + sizeof (text), v).ptr;
    // to_chars writes no terminator, so the length has to be given.
    return juce::String (text, (size_t) (end - text));
}

juce::String jsonBool (bool b) { return b ? "true" : "false"; }

/** The name as text: bytes that are not UTF-8 show as U+FFFD, so the document stays valid. */
juce::String jsonFile (const BytePath& f)
{
    // The null stands without quotes, so a reader can tell a missing file from one that is called
    // "null".
    return f.isEmpty() ? juce::String ("null") : jsonString (f.text());
}

/** Levels in dB per channel and their maximum; minus infinity (silence) and levels that are
    no number (a float file holding infinities or NaN) are null, and then a field says why:
    JSON has no infinity. */
juce::String jsonLevels (const RenderResult& r, const std::array<float, 2>& channels, float max)
{
    // level() returns the text and also notes the reason for a null in these flags, so they may be
    // read only after the last call to it.
    bool silence = false, notANumber = false;
    const auto level = [&] (float linear)
    {
        // This test must come first. NaN fails every comparison and would be counted as silence,
        // while infinity would pass as a level above zero and reach jsonNumber().
        if (! std::isfinite (linear))
            notANumber = true;
        else if (linear > 0.0f)
            return jsonNumber (decibels (linear));
        else
            silence = true;

        return juce::String ("null");
    };

    juce::StringArray perChannel;

    for (int c = 0; c < r.channels; ++c)
        perChannel.add (level (channels[(size_t) c]));

    juce::String out;
    // The maximum goes through level() too, before the flags are read below.
    out << "{ \"channels\": [" << perChannel.joinIntoString (", ") << "], \"max\": " << level (max);

    // Both reasons can apply at once, say a silent left channel and a right one with NaN; they are
    // then joined with "; ". One silent channel is enough for the field to appear, even if the
    // maximum has a value.
    juce::StringArray why;

    if (silence)
        why.add ("silence: no sample above zero, so the level is minus infinity");

    if (notANumber)
        why.add ("not a number: the audio holds infinite or NaN samples");

    if (! why.isEmpty())
        out << ", \"why_null\": " << jsonString (why.joinIntoString ("; "));

    return out + " }";
}

/** The loudness figures; those the gates leave without a value are null, and a field says
    why. */
juce::String jsonLoudness (const RenderResult& r)
{
    juce::StringArray fields, missing;

    // Each name is paired with a pointer to its optional, so *value tells whether there is a
    // figure and **value is the figure itself. A new figure needs a row here and nothing else in
    // the loop.
    for (const auto& [name, value] : { std::pair { "integrated_lufs", &r.integratedLoudness },
                                       std::pair { "loudness_range_lu", &r.loudnessRange },
                                       std::pair { "max_momentary_lufs", &r.maxMomentaryLoudness },
                                       std::pair { "max_short_term_lufs", &r.maxShortTermLoudness } })
    {
        fields.add (juce::String ("\"") + name + "\": " + (*value ? jsonNumber (**value) : juce::String ("null")));

        if (! *value)
            missing.add (name);
    }

    // The names come first in the reason, because some figures can be there while others are not:
    // a one-second file can have a momentary loudness but is too short for the short-term loudness
    // and the range.
    if (! missing.isEmpty())
        fields.add ("\"why_null\": "
                    + jsonString (missing.joinIntoString (", ")
                                  + ": no block above the gates (silence, or too short: 400 ms for the momentary and integrated "
                                    "loudness, 3 s for the short-term loudness and the range)"));

    return "{ " + fields.joinIntoString (", ") + " }";
}

juce::String jsonRecord (const RenderResult& r)
{
    const bool done = r.error.isEmpty();
    // A negative frame count marks a file that was never opened. Its record then holds just input,
    // output, result and error, as there is no format or setting to report.
    const bool opened = r.frames >= 0;
    juce::StringArray fields;
    fields.add ("\"input\": " + jsonFile (r.input));
    // A failed file has null for its output even if a path was chosen, so no reader goes looking
    // for a file this run did not complete.
    fields.add ("\"output\": " + jsonFile (done ? r.output : BytePath()));
    fields.add ("\"result\": " + jsonString (done ? "done" : "failed"));
    fields.add ("\"error\": " + (done ? juce::String ("null") : jsonString (r.error)));

    if (opened)
    {
        fields.add ("\"format\": " + jsonString (r.format));
        fields.add ("\"channels\": " + juce::String (r.channels));
        fields.add ("\"sample_rate\": " + jsonNumber (r.sampleRate));
        fields.add ("\"bits\": " + (r.bits > 0 ? juce::String (r.bits) : juce::String ("null")));
        fields.add ("\"float\": " + jsonBool (r.isFloat));
        fields.add ("\"frames\": " + juce::String (r.frames));
    }

    if (done && ! r.output.isEmpty())
        fields.add ("\"written\": { \"format\": " + jsonString (r.outputFormat) + ", \"bits\": " + (r.outputBits > 0 ? juce::String (r.outputBits) : juce::String ("null"))
                    + ", \"float\": " + jsonBool (r.outputIsFloat)
                    + ", \"dithered\": " + jsonBool (r.dithered) + " }");

    // Given for a failed file too once it was opened, so the report shows which settings it failed
    // with.
    if (opened)
        fields.add ("\"settings\": { \"trim_db\": " + jsonNumber (r.trimDb) + ", \"polarity_l_inverted\": " + jsonBool (r.invL)
                    + ", \"polarity_r_inverted\": " + jsonBool (r.invR) + ", \"mono\": " + jsonBool (r.mono)
                    + ", \"balance\": " + jsonNumber (r.balance) + ", \"block\": " + juce::String (r.blockSize)
                    + ", \"target_tp_dbtp\": " + (r.targetTruePeak ? jsonNumber (*r.targetTruePeak) : juce::String ("null"))
                    + ", \"target_lufs\": " + (r.targetLoudness ? jsonNumber (*r.targetLoudness) : juce::String ("null"))
                    + ", \"max_tp_dbtp\": " + (r.maxTruePeak ? jsonNumber (*r.maxTruePeak) : juce::String ("null"))
                    + ", \"trim_set_by\": " + (r.trimSetBy.isNotEmpty() ? jsonString (r.trimSetBy) : juce::String ("null")) + " }");

    // Levels and loudness are left out for a failed file, since its measurements may be partial or
    // never made.
    if (done)
    {
        fields.add ("\"true_peak_dbtp\": " + jsonLevels (r, r.truePeak, r.truePeakMax));
        fields.add ("\"sample_peak_dbfs\": " + jsonLevels (r, r.samplePeak, r.samplePeakMax));
        fields.add ("\"loudness\": " + jsonLoudness (r));
        fields.add ("\"warning\": " + (r.warning.isNotEmpty() ? jsonString (r.warning) : juce::String ("null")));
    }

    // The indentation matches the "files" array that json() puts around the records.
    return "    { " + fields.joinIntoString (",\n      ") + " }";
}
} // namespace

namespace RenderReport
{
juce::String text (const std::vector<RenderResult>& results)
{
    juce::String out;
    out << Identity::name << " " << Identity::version << dot << "kavro-render\n";
    int failed = 0;

    for (const auto& r : results)
    {
        // A failed file gets no block here and shows up in the closing count alone. If it was the
        // single input, the report is just the title line.
        if (r.error.isNotEmpty())
        {
            ++failed;
            continue;
        }

        if (results.size() > 1)
            out << "\n";

        textBlock (out, r);
    }

    // With three results and one failure this reads "3 files: 2 done, 1 failed". The cast to int
    // comes before the subtraction, which keeps it in signed numbers.
    if (results.size() > 1)
        out << "\n"
            << (int) results.size() << " files: " << (int) results.size() - failed << " done, " << failed << " failed\n";

    return out;
}

// Unlike the text report, this gives a record to each failed file as well, in the order of the
// results, with the error inside it.
juce::String json (const std::vector<RenderResult>& results)
{
    juce::StringArray records;
    int failed = 0;

    for (const auto& r : results)
    {
        records.add (jsonRecord (r));
        failed += r.error.isNotEmpty() ? 1 : 0;
    }

    juce::String out;
    // The minus binds tighter than <<, so the difference is worked out first and then written.
    // With no results at all the array is empty and both counts are 0, which is still valid JSON.
    out << "{\n  \"tool\": \"kavro-render\",\n  \"version\": " << jsonString (Identity::version) << ",\n  \"files\": [\n"
        << records.joinIntoString (",\n") << "\n  ],\n  \"done\": " << (int) results.size() - failed
        << ",\n  \"failed\": " << failed << "\n}\n";
    return out;
}
} // namespace RenderReport
