// SPDX-License-Identifier: AGPL-3.0-or-later
// Inputs that the fuzz targets found to crash, kept as ordinary tests so that every build
// (not only the sanitizer build) checks them.
#include "plugin/KavroAudioProcessor.h"
#include "plugin/SafeXml.h"
#include "plugin/StateBlob.h"
#include "plugin/UserSettings.h"
#include "ui/tema/ThemeFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/** A text and whether the check before the framework's XML parser refuses it. */
struct Case
{
    const char* text;
    bool refused;
};

std::vector<char> blob (const std::string& text)
{
    // "VC2!" and the text's length with its terminator, both little-endian.
    std::vector<char> b;
    b.reserve (8 + text.size() + 1);
    const juce::uint32 words[] = { 0x21324356u, (juce::uint32) text.size() + 1 };

    for (const auto word : words)
        for (unsigned i = 0; i < 4; ++i)
            b.push_back ((char) ((word >> (8 * i)) & 0xffu));

    for (const char c : text)
        b.push_back (c);

    b.push_back ('\0');
    return b;
}
} // namespace

// A UTF-8 sequence cut short by the end of the text made the framework's XML parser read
// past the buffer (a damaged session could crash the host). Such a blob is refused whole.
TEST (FuzzRegression, StateBlobWithABrokenUtf8SequenceIsRefused)
{
    for (const char* tail : { "\xc3", "\xe2\x82", "\xf0\x9f\x98", "\xff", "\xc3\x28" })
    {
        const auto b = blob (std::string ("<KAVRO><PARAM id=\"trim\" value=\"6\"/></KAVRO") + tail);
        EXPECT_TRUE (StateBlob::extractText (b.data(), (int) b.size()).isEmpty());
        EXPECT_EQ (StateBlob::parse (b.data(), (int) b.size()), nullptr);

        KavroAudioProcessor processor;
        processor.setStateInformation (b.data(), (int) b.size());
        EXPECT_EQ (processor.trimParam.get(), 0.0f) << "nothing of a refused blob is restored";
    }

    // Valid multi-byte text still passes.
    const auto good = blob ("<KAVRO name=\"\xc3\x91\xe2\x82\xac\"><PARAM id=\"trim\" value=\"6\"/></KAVRO>");
    EXPECT_NE (StateBlob::parse (good.data(), (int) good.size()), nullptr);
}

// The same, with the input the fuzz target found (committed in regressions/state_blob).
TEST (FuzzRegression, StateBlobFoundByTheFuzzerIsRefused)
{
    juce::MemoryBlock found;
    ASSERT_TRUE (juce::File (KAVRO_FUZZ_REGRESSIONS).getChildFile ("state_blob/invalid-utf8-run-past-end").loadFileAsData (found));
    EXPECT_EQ (StateBlob::parse (found.getData(), (int) found.getSize()), nullptr);

    KavroAudioProcessor processor;
    processor.setStateInformation (found.getData(), (int) found.getSize());
}

// Every input the fuzz targets found, from regressions/: each is refused (no theme, nothing
// parsed) and returns at once, where it used to read past a buffer or loop without end.
TEST (FuzzRegression, FoundInputsAreRefused)
{
    const juce::File folder (KAVRO_FUZZ_REGRESSIONS);

    for (const auto& found : folder.getChildFile ("theme_file").findChildFiles (juce::File::findFiles, false))
        EXPECT_FALSE (ui::tema::readThemeFile (found).has_value()) << found.getFileName();

    for (const auto& found : folder.getChildFile ("state_blob").findChildFiles (juce::File::findFiles, false))
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (found.loadFileAsData (data));
        EXPECT_EQ (StateBlob::parse (data.getData(), (int) data.getSize()), nullptr) << found.getFileName();
    }
}

TEST (FuzzRegression, ProcessingInstructionsAfterTheDeclarationAreRefused)
{
    for (const auto& c : { Case { "<?xml version=\"1.0\"?>\n<KAVRO/>", false },
                           Case { "  <?xml version=\"1.0\"?><KAVRO/>", false },
                           Case { "<KAVRO/>", false },
                           Case { "<KAVRO><?x?></KAVRO>", true },
                           Case { "<?xml version=\"1.0\"?><KAVRO a=\"<?\"/>", true },
                           Case { "<?xml version=\"1.0\"?><?xml version=?><KAVRO/>", true } })
        EXPECT_EQ (SafeXml::isSafeForXmlParser (c.text), ! c.refused) << c.text;
}

// An unfinished hexadecimal character reference, or an unknown named one holding markup, made
// the framework's parser step past the end of a text (found in theme files; session blobs and
// settings files go through the same check).
TEST (FuzzRegression, MalformedReferencesAreRefused)
{
    for (const auto& c : { Case { "<A>&#x41;&#65;&amp;</A>", false },
                           Case { "<A b=\"&#x10FFFF;\"/>", false },
                           Case { "<A>&#x</A>", true },
                           Case { "<A>&#x41</A>", true },
                           Case { "<A>&#X;</A>", true },
                           Case { "<A>&#;</A>", true },
                           Case { "<A>&#123456789012;</A>", false },
                           Case { "<A>&#1234567890123;</A>", true },
                           Case { "<A>&#x123456789;</A>", true },
                           Case { "<Yn>&&#x&&&#&#x", true },
                           Case { "<A b=\"&lt;&gt;&quot;&apos;&amp;\">x &amp; y</A>", false },
                           Case { "<A>&<F>\n<FR&#x445;\n<FT;></A>", true },
                           Case { "<A>&nbsp;</A>", true },
                           Case { "<A>&AMP;</A>", true },
                           Case { "<A>&amp</A>", true },
                           Case { "<A>a & b</A>", true } })
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (SafeXml::check (juce::String (c.text)) == SafeXml::Verdict::malformedReference, c.refused);
        EXPECT_EQ (SafeXml::isSafeForXmlParser (c.text), ! c.refused);
    }

    // A session blob with one changes nothing.
    KavroAudioProcessor processor;
    const auto b = blob ("<KAVRO><PARAM id=\"trim\" value=\"6\"/>&#x");
    processor.setStateInformation (b.data(), (int) b.size());
    EXPECT_EQ (processor.trimParam.get(), 0.0f);
}

// A settings file that the framework's reader would run past or loop on is set aside: the
// settings read as defaults and the next write makes a well-formed file. The inputs the fuzz
// target found are in findings/settings_file.
TEST (FuzzRegression, DamagedSettingsFileIsSetAsideAndReplaced)
{
    const auto findings = juce::File (KAVRO_FUZZ_REGRESSIONS).getParentDirectory().getChildFile ("findings/settings_file");
    std::vector<juce::MemoryBlock> cases;

    for (const auto& found : findings.findChildFiles (juce::File::findFiles, false))
        found.loadFileAsData (cases.emplace_back());

    ASSERT_GE (cases.size(), 3u);

    // A processing instruction after the declaration, and the framework's binary form.
    const juce::String instruction { "<?xml version=\"1.0\"?><?x?><PROPERTIES/>" };
    cases.emplace_back (instruction.toRawUTF8(), instruction.getNumBytesAsUTF8());
    const char binary[] = "PROP\x01\0\0\0lang\0\x31\xc3";
    cases.emplace_back (binary, sizeof (binary) - 1);

    auto& settings = UserSettings::instance();
    const auto file = settings.openFile()->getFile();

    for (const auto& damaged : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (damaged.getData(), (int) juce::jmin ((size_t) 16, damaged.getSize())).toStdString());
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (damaged.getData(), damaged.getSize()));

        settings.resetCachesForTesting();
        EXPECT_TRUE (settings.tipsEnabled()) << "a damaged file reads as one without keys";
        EXPECT_FALSE (file.existsAsFile());

        settings.setTipsEnabled (false);
        settings.resetCachesForTesting();
        EXPECT_FALSE (settings.tipsEnabled());
        EXPECT_TRUE (juce::parseXML (file) != nullptr) << "the next write makes a well-formed file";
        file.deleteFile();
        file.getSiblingFile (file.getFileName() + ".damaged").deleteFile();
    }
}

// Whatever a blob restored, saving it and restoring that gives the same saved state again
// (the inputs the fuzz target found are in findings/state_blob: a repeated attribute).
TEST (FuzzRegression, WhatIsRestoredSavesAndRestoresToItself)
{
    const auto findings = juce::File (KAVRO_FUZZ_REGRESSIONS).getParentDirectory().getChildFile ("findings/state_blob");
    const auto files = findings.findChildFiles (juce::File::findFiles, false);
    ASSERT_GE (files.size(), 2);

    for (const auto& f : files)
    {
        SCOPED_TRACE (f.getFileName().toStdString());
        juce::MemoryBlock found;
        ASSERT_TRUE (f.loadFileAsData (found));

        KavroAudioProcessor processor;
        processor.setStateInformation (found.getData(), (int) found.getSize());

        juce::MemoryBlock saved, again;
        processor.getStateInformation (saved);
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        processor.getStateInformation (again);
        EXPECT_EQ (StateBlob::extractText (saved.getData(), (int) saved.getSize()),
                   StateBlob::extractText (again.getData(), (int) again.getSize()));
        EXPECT_TRUE (saved == again);
    }
}
