// SPDX-License-Identifier: AGPL-3.0-or-later
// The gate in front of the XML parser, and the three readers that pass outside documents
// through it: the session blob, the settings file and theme files.
#include "plugin/SafeXml.h"
#include "plugin/KavroAudioProcessor.h"
#include "plugin/OutsideFile.h"
#include "plugin/UserSettings.h"
#include "support/StateBlobText.h"
#include "ui/tema/ThemeFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using SafeXml::Verdict;
using testsupport::blobFromText;
using testsupport::repeated;

struct Case
{
    const char* text;
    Verdict verdict;
};

/** A document that is nothing but nested elements after its opening, size bytes long. */
std::string deepDocument (const std::string& opening, size_t size)
{
    return opening + repeated ("<a>", (size - opening.size()) / 3);
}

/** Runs f on a thread with a 256 KiB stack, less than hosts give the threads that restore
    sessions and open editors; true if it finished within the time. */
bool runOnSmallStack (std::function<void()> f)
{
    struct SmallStack final : juce::Thread
    {
        explicit SmallStack (std::function<void()> fn)
            : juce::Thread ("small stack", 256 * 1024), body (std::move (fn)) {}
        void run() override { body(); }
        std::function<void()> body;
    };

    SmallStack thread (std::move (f));

    if (! thread.startThread())
        return false;

    return thread.waitForThreadToExit (30000);
}

juce::File settingsFile()
{
    return UserSettings::instance().fileOptions().getDefaultFile();
}

constexpr size_t deepSizes[] = { 64 * 1024, 1024 * 1024 };
} // namespace

TEST (SafeXml, CommentsAndSectionsAreSkippedAsTheParserSkipsThem)
{
    for (const auto& c : {
             Case { "<?xml version=\"1.0\"?><K a=\"1\" b='&amp;'/>", Verdict::safe },
             Case { "\xef\xbb\xbf<?xml version=\"1.0\"?>\n<K/>", Verdict::safe },
             Case { "<!-- a & b <? c ?> <!DOCTYPE x> --><K/>", Verdict::safe },
             Case { "<K><!-- & --><P id=\"trim\"/><!----></K>", Verdict::safe },
             Case { "<K><![CDATA[ <?x?> & <!DOCTYPE <<< ]]></K>", Verdict::safe },
             Case { "<K>text &lt; &#x41; &#65;</K><!-- trailing -->", Verdict::safe },
             Case { "<K><!-- never ends </K>", Verdict::malformedMarkup },
             Case { "<K><![CDATA[ never ends </K>", Verdict::malformedMarkup },
             Case { "<![CDATA[ outside ]]><K/>", Verdict::malformedMarkup },
             Case { "<K><!-- & -->&</K>", Verdict::malformedReference },
             Case { "<K a=\"&nbsp;\"/>", Verdict::malformedReference },
             Case { "<!DOCTYPE K><K/>", Verdict::declaration },
             Case { "<K><!ENTITY a \"b\"></K>", Verdict::declaration },
             Case { "<K><?x?></K>", Verdict::processingInstruction },
             Case { "<?xml version=\"1.0\"?><?x?><K/>", Verdict::processingInstruction },
         })
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (SafeXml::check (juce::String::fromUTF8 (c.text)), c.verdict);
    }
}

// The parser goes on after a bad tag and reads what follows as markup, so the gate must not
// read it as anything else (an attribute value, say) and miss the nesting inside.
TEST (SafeXml, TagsMustBeWellFormed)
{
    const auto deepAfter = [] (const std::string& start)
    { return start + repeated ("<a>", 100); };

    for (const auto& text : { deepAfter ("<K b\""), deepAfter ("<K b=x \""), deepAfter ("<K b=\"1\" c\""), deepAfter ("<K <!-- x --> b=\"1\">"), deepAfter ("< K>"), deepAfter ("<K b=\"<\">") })
    {
        SCOPED_TRACE (text.substr (0, 24));
        EXPECT_NE (SafeXml::checkUtf8 (text), Verdict::safe);
    }

    for (const char* text : { "<K a=\"1\"b=\"2\"/>", "<K\n\ta = '1'\r\n/>", "<K a=\">\"></K>", "<a.b-c:d_1/>" })
        EXPECT_EQ (SafeXml::checkUtf8 (text), Verdict::safe) << text;
}

TEST (SafeXml, NestingIsLimitedWithoutRecursion)
{
    const auto nested = [] (int depth)
    { return repeated ("<a>", (size_t) depth) + repeated ("</a>", (size_t) depth); };

    EXPECT_EQ (SafeXml::checkUtf8 (nested (SafeXml::maxDepth)), Verdict::safe);
    EXPECT_EQ (SafeXml::checkUtf8 (nested (SafeXml::maxDepth + 1)), Verdict::tooDeep);
    EXPECT_EQ (SafeXml::checkUtf8 (repeated ("<a/>", SafeXml::maxElements)), Verdict::safe) << "siblings are not depth";
    EXPECT_EQ (SafeXml::checkUtf8 (repeated ("<a></a>", SafeXml::maxElements)), Verdict::safe);

    // Millions of levels on a small stack: one pass, no recursion.
    bool refused = false;
    ASSERT_TRUE (runOnSmallStack ([&]
                                  { refused = SafeXml::checkUtf8 (repeated ("<a>", 3'000'000)) == Verdict::tooDeep; }));
    EXPECT_TRUE (refused);
}

TEST (SafeXml, WidthAndReferencesAreLimited)
{
    const auto element = [] (int attributes)
    {
        std::string s = "<K";

        for (int i = 0; i < attributes; ++i)
            s += " a" + std::to_string (i) + "=\"1\"";

        return s + "/>";
    };

    EXPECT_EQ (SafeXml::checkUtf8 (element (SafeXml::maxAttributesPerElement)), Verdict::safe);
    EXPECT_EQ (SafeXml::checkUtf8 (element (SafeXml::maxAttributesPerElement + 1)), Verdict::tooWide);
    EXPECT_EQ (SafeXml::checkUtf8 (repeated (element (SafeXml::maxAttributesPerElement), 4)), Verdict::safe)
        << "the limit is per element";

    // Elements are counted over the whole document, however they nest.
    const auto elements = (size_t) SafeXml::maxElements;
    EXPECT_EQ (SafeXml::checkUtf8 ("<K>" + repeated ("<a/>", elements - 1) + "</K>"), Verdict::safe);
    EXPECT_EQ (SafeXml::checkUtf8 ("<K>" + repeated ("<a/>", elements) + "</K>"), Verdict::tooManyElements);
    EXPECT_EQ (SafeXml::checkUtf8 ("<K>" + repeated ("<a><b/></a>", elements / 2) + "</K>"), Verdict::tooManyElements);

    // References are counted over the whole document, in attributes and in text alike.
    const auto refs = [] (size_t n)
    { return repeated ("&#65536;", n); };
    const auto limit = (size_t) SafeXml::maxReferences;
    EXPECT_EQ (SafeXml::checkUtf8 ("<K a=\"" + refs (limit) + "\"/>"), Verdict::safe);
    EXPECT_EQ (SafeXml::checkUtf8 ("<K a=\"" + refs (limit + 1) + "\"/>"), Verdict::tooManyReferences);
    EXPECT_EQ (SafeXml::checkUtf8 ("<K a=\"" + refs (limit / 2) + "\">" + refs (limit / 2 + 1) + "</K>"),
               Verdict::tooManyReferences);
}

// Wide session blobs froze the host that opened the session: 50,000 references in one
// attribute took seconds, 80,000 attribute names about as long. Nothing that cannot be ours
// reaches the parser: too large, too wide, too many elements or references, the blob changes nothing.
TEST (SafeXml, WideSessionBlobChangesNothing)
{
    const std::string head = "<KAVRO uiW=\"800\" uiH=\"480\"><PARAM id=\"trim\" value=\"6\"";
    const auto manyNames = [] (int n)
    {
        std::string s;

        for (int i = 0; i < n; ++i)
            s += " n" + std::to_string (i) + "=\"\"";

        return s;
    };

    const std::string blobs[] = {
        head + " x=\"" + repeated ("&#65536;", 50'000) + "\"/></KAVRO>", // 400 kB: too large
        head + manyNames (80'000) + "/></KAVRO>", // 880 kB: too large
        head + " x=\"" + repeated ("&#65536;", 1'500) + "\"/></KAVRO>", // within size, too many references
        head + manyNames (1'000) + "/></KAVRO>", // within size, too wide
        head + "/>" + repeated ("<a/>", 300) + "</KAVRO>", // within size, too many elements
    };

    for (const auto& text : blobs)
    {
        SCOPED_TRACE (text.size());
        const auto blob = blobFromText (text);
        KavroAudioProcessor processor;
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (processor.trimParam.get(), 0.0f);
        EXPECT_EQ (processor.uiW.load(), 0);
    }

    // The same document within every limit is restored.
    const auto blob = blobFromText (head + manyNames (10) + " x=\"" + repeated ("&amp;", 100) + "\"/></KAVRO>");
    KavroAudioProcessor processor;
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (processor.trimParam.get(), 6.0f);
    EXPECT_EQ (processor.uiW.load(), 800);
}

// A deep session blob overflowed the stack of the thread restoring it (the host crashed
// opening the session), and somewhat less deep ones took many seconds.
TEST (SafeXml, DeepSessionBlobChangesNothing)
{
    for (const auto size : deepSizes)
    {
        SCOPED_TRACE (size);
        const auto blob = blobFromText (deepDocument ("<KAVRO uiW=\"800\" uiH=\"480\"><PARAM id=\"trim\" value=\"6\"/>", size));
        KavroAudioProcessor processor;
        ASSERT_TRUE (runOnSmallStack ([&]
                                      { processor.setStateInformation (blob.getData(), (int) blob.getSize()); }));
        EXPECT_EQ (processor.trimParam.get(), 0.0f);
        EXPECT_EQ (processor.uiW.load(), 0);
    }
}

TEST (SafeXml, DeepThemeFileIsNoTheme)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("deep", ".frtema");

    for (const auto size : deepSizes)
    {
        SCOPED_TRACE (size);
        const auto text = deepDocument ("<FRTEMA nombre=\"Deep\">", size);
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        bool read = true;
        ASSERT_TRUE (runOnSmallStack ([&]
                                      { read = ui::tema::readThemeFile (file).has_value(); }));
        EXPECT_FALSE (read);
    }

    file.deleteFile();
}

// One damaged settings file would crash every host that loads the plug-in: every instance
// reads it. A deep one is set aside like any other damage.
TEST (SafeXml, DeepSettingsFileIsSetAside)
{
    auto& settings = UserSettings::instance();
    const auto file = settingsFile();

    for (const auto size : deepSizes)
    {
        SCOPED_TRACE (size);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        const auto text = deepDocument ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"tips\" val=\"0\"/>", size);
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

        settings.resetCachesForTesting();
        bool tips = false;
        ASSERT_TRUE (runOnSmallStack ([&]
                                      { tips = settings.tipsEnabled(); }));
        EXPECT_TRUE (tips) << "a damaged file reads as one without keys";
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (file.getSiblingFile (file.getFileName() + ".damaged").getSize(), (juce::int64) text.size());
    }

    settings.resetCachesForTesting();
}

// A pipe kept the Standalone from ever showing its window, and a link to /dev/zero grew the
// process by hundreds of megabytes a second. Neither is a file to read: each is moved aside
// (the link itself, never what it points to) and the settings read as defaults.
TEST (SafeXml, SettingsPathThatIsNoRegularFileIsSetAside)
{
    auto& settings = UserSettings::instance();
    const auto file = settingsFile();
    const auto aside = file.getSiblingFile (file.getFileName() + ".damaged");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    const auto path = file.getFullPathName().toStdString();

    const std::function<bool()> makers[] = {
        [&]
        { return mkfifo (path.c_str(), 0600) == 0; },
        [&]
        { return symlink ("/dev/zero", path.c_str()) == 0; },
    };

    for (const auto& make : makers)
    {
        file.deleteFile();
        aside.deleteFile();
        ASSERT_TRUE (make());

        settings.resetCachesForTesting();
        auto done = std::async (std::launch::async, [&]
                                { return settings.tipsEnabled(); });

        if (done.wait_for (std::chrono::seconds (20)) != std::future_status::ready)
        {
            // Let a reader stuck on the pipe go before failing.
            const int fd = open (path.c_str(), O_WRONLY | O_NONBLOCK);
            close (fd);
            FAIL() << "reading the settings blocked";
        }

        EXPECT_TRUE (done.get());
        EXPECT_FALSE (file.exists() || file.isSymbolicLink());
        EXPECT_TRUE (aside.exists() || aside.isSymbolicLink());

        // The next write makes a proper file again.
        settings.setTipsEnabled (false);
        settings.resetCachesForTesting();
        EXPECT_FALSE (settings.tipsEnabled());
        EXPECT_TRUE (OutsideFile::isRegularFile (file));
    }

    file.deleteFile();
    aside.deleteFile();
    settings.resetCachesForTesting();
}
