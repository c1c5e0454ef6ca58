// SPDX-License-Identifier: AGPL-3.0-or-later
// The plug-in shares its host's process, and with it the C library's locale. Hosts choose that
// locale on purpose (many keep the plain "C" form so their files always write "0.5", never
// "0,5"), so laying out and measuring text must leave it as the host set it, even when the
// environment names another locale.
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace
{
/** Sets an environment variable for one test and puts back what was there. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameIn, const char* value)
        : name (nameIn)
    {
        if (const char* old = std::getenv (name))
            previous = old;

        ::setenv (name, value, 1);
    }

    ~ScopedEnvironment()
    {
        if (previous)
            ::setenv (name, previous->c_str(), 1);
        else
            ::unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

/** The process locale as the host had it, put back after the test. */
class HostLocale : public ::testing::Test
{
protected:
    void SetUp() override { before = std::setlocale (LC_ALL, nullptr); }
    void TearDown() override { std::setlocale (LC_ALL, before.c_str()); }

    std::string before;
};
} // namespace

TEST_F (HostLocale, TextLayoutLeavesTheProcessLocaleAsTheHostSetIt)
{
    const ScopedEnvironment environment ("LC_ALL", "C.UTF-8");
    ASSERT_STREQ (std::setlocale (LC_ALL, "C"), "C");

    // The language the framework shapes text for comes from the environment, read on each layout.
    const auto language = juce::SystemStats::getDisplayLanguage();
    EXPECT_STREQ (std::setlocale (LC_ALL, nullptr), "C") << "after reading the display language";

    const auto text = juce::String::fromUTF8 ("TRIM \xe2\x88\x92") + "6,00 dB";
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (juce::FontOptions (14.0f), text, 0.0f, 0.0f);
    EXPECT_GT (glyphs.getNumGlyphs(), 0);
    EXPECT_STREQ (std::setlocale (LC_ALL, nullptr), "C") << "after laying out a line of text";

    // Asked again, the answer is the same: the locale is read, not changed.
    EXPECT_EQ (juce::SystemStats::getDisplayLanguage(), language);
}

TEST_F (HostLocale, LanguageFollowsTheEnvironmentWhenItNamesAnotherLocale)
{
    // A German locale of our own, compiled into a folder of the test's temporary home (removed
    // with it) that the C library is pointed at.
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("locales");
    ASSERT_TRUE (folder.createDirectory());
    const auto german = folder.getChildFile ("de_DE.UTF-8");

    juce::ChildProcess localedef;
    ASSERT_TRUE (localedef.start (juce::StringArray { "localedef", "-i", "de_DE", "-f", "UTF-8", german.getFullPathName() }));
    localedef.waitForProcessToFinish (60000);
    ASSERT_TRUE (german.isDirectory()) << localedef.readAllProcessOutput();

    const ScopedEnvironment path ("LOCPATH", folder.getFullPathName().toRawUTF8());
    ASSERT_STREQ (std::setlocale (LC_ALL, "C"), "C");

    // The loaded locale is kept between layouts, so every change of the environment must be seen,
    // including a name that is not installed: the process's own locale is read then.
    const struct
    {
        const char* name;
        const char* language;
    } steps[] = { { "de_DE.UTF-8", "de-DE" }, { "POSIX", "" }, { "de_DE.UTF-8", "de-DE" }, { "xx_NOWHERE.UTF-8", "" }, { "de_DE.UTF-8", "de-DE" } };

    for (const auto& step : steps)
    {
        const ScopedEnvironment environment ("LC_ALL", step.name);
        EXPECT_EQ (juce::SystemStats::getDisplayLanguage(), juce::String (step.language)) << step.name;
        EXPECT_STREQ (std::setlocale (LC_ALL, nullptr), "C") << step.name;
    }
}
