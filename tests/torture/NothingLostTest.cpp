// SPDX-License-Identifier: AGPL-3.0-or-later
// Files the user would miss: a theme file survives a save that cannot complete, and the
// settings file stays well-formed when processes write it at once or after it was damaged.
#include "plugin/UserSettings.h"
#include "ui/tema/ThemeFiles.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
Theme makeTheme (const juce::String& name, juce::uint32 seed)
{
    Theme theme;
    theme.name = name;

    for (auto& colour : theme.colours.colours)
        colour = juce::Colour (0xff000000u | (seed = seed * 1664525u + 1013904223u) >> 8);

    return theme;
}

bool run (const juce::String& command)
{
    return std::system ((command + " >/dev/null 2>&1").toRawUTF8()) == 0;
}

/** A small file system of its own (tmpfs), mounted for the life of the object; needs the
    right to mount, else the test that uses it skips. */
struct SmallFileSystem
{
    SmallFileSystem()
    {
        folder = juce::File::createTempFile ("mnt");
        folder.createDirectory();
        mounted = geteuid() == 0 && run ("mount -t tmpfs -o size=64k kavro-test " + folder.getFullPathName().quoted());
    }

    ~SmallFileSystem()
    {
        if (mounted)
            run ("umount " + folder.getFullPathName().quoted());

        folder.deleteRecursively();
    }

    /** Fills every free byte with one file. */
    void fill() const
    {
        juce::FileOutputStream out (folder.getChildFile ("filler"));
        const juce::MemoryBlock chunk (4096, true);

        for (int i = 0; i < 1000 && out.write (chunk.getData(), chunk.getSize()); ++i)
        {
        }

        out.flush();
    }

    juce::File folder;
    bool mounted = false;
};

/** A file system made to refuse theme saves, and the saves that must then fail: each a theme
    name, the seed of its colours and the file it goes to. */
struct RefusingFileSystem
{
    const char* name;
    std::function<bool (const SmallFileSystem&)> refuse;

    struct Save
    {
        const char* theme;
        juce::uint32 seed;
        const char* file;
    };

    std::vector<Save> saves;

    friend void PrintTo (const RefusingFileSystem& r, std::ostream* out) { *out << r.name; }
};

const RefusingFileSystem refusingFileSystems[] = {
    { "Full", [] (const SmallFileSystem& fs)
      {
          fs.fill();
          return true;
      },
      { { "Azul con un nombre mucho más largo", 2, "Azul.frtema" } } },
    { "ReadOnly", [] (const SmallFileSystem& fs)
      { return run ("mount -o remount,ro " + fs.folder.getFullPathName().quoted()); },
      { { "Azul", 4, "Azul.frtema" }, { "Nuevo", 5, "Nuevo.frtema" } } },
};

class ThemeSaveInto : public ::testing::TestWithParam<RefusingFileSystem>
{
};
} // namespace

TEST_P (ThemeSaveInto, KeepsThePreviousFileAndLeavesNoTemporaryFile)
{
    SmallFileSystem fs;

    if (! fs.mounted)
        GTEST_SKIP() << "cannot mount a small file system here";

    const auto file = fs.folder.getChildFile ("Azul.frtema");
    const auto before = makeTheme ("Azul", 1);
    ASSERT_TRUE (ui::tema::writeThemeFile (before, file));
    const auto bytes = file.loadFileAsString();

    ASSERT_TRUE (GetParam().refuse (fs));

    for (const auto& save : GetParam().saves)
        EXPECT_FALSE (ui::tema::writeThemeFile (makeTheme (save.theme, save.seed), fs.folder.getChildFile (save.file))) << save.file;

    EXPECT_EQ (file.loadFileAsString(), bytes);
    const auto after = ui::tema::readThemeFile (file);
    ASSERT_TRUE (after.has_value());
    EXPECT_EQ (after->colours, before.colours);
    EXPECT_EQ (fs.folder.findChildFiles (juce::File::findFiles, false, "*.tmp", juce::File::FollowSymlinks::no).size(), 0)
        << "no temporary file is left behind";
}

INSTANTIATE_TEST_SUITE_P (NothingLost, ThemeSaveInto, ::testing::ValuesIn (refusingFileSystems), [] (const auto& test)
                          { return std::string (test.param.name) + "FileSystem"; });

// Run by the test below in two child processes at once, with the home folder they share.
TEST (NothingLost, LanguageToggleWorker)
{
    const char* home = std::getenv ("KAVRO_TOGGLE_HOME");

    if (home == nullptr)
        GTEST_SKIP() << "only as a child process of TwoProcessesTogglingTheLanguage";

    setenv ("HOME", home, 1);
    auto& settings = UserSettings::instance();

    for (int i = 0; i < 1000; ++i)
        settings.setLanguage (nextLanguage (settings.language()));
}

TEST (NothingLost, TwoProcessesTogglingTheLanguageLeaveAWellFormedFile)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("shared");
    ASSERT_TRUE (home.createDirectory());
    setenv ("KAVRO_TOGGLE_HOME", home.getFullPathName().toRawUTF8(), 1);

    std::unique_ptr<juce::ChildProcess> workers[2];

    for (auto& w : workers)
    {
        w = std::make_unique<juce::ChildProcess>();
        ASSERT_TRUE (w->start (juce::StringArray { self.getFullPathName(), "--gtest_filter=NothingLost.LanguageToggleWorker" },
                               juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    }

    unsetenv ("KAVRO_TOGGLE_HOME");

    for (auto& w : workers)
    {
        const auto output = w->readAllProcessOutput();
        ASSERT_TRUE (w->waitForProcessToFinish (120000));
        EXPECT_EQ (w->getExitCode(), 0u) << output;
    }

    // The workers' file, wherever below the shared home the settings live.
    const auto found = home.findChildFiles (juce::File::findFiles, true, "Kavro.settings", juce::File::FollowSymlinks::no);
    ASSERT_EQ (found.size(), 1);
    const auto settingsFile = found.getFirst();
    const auto xml = juce::parseXML (settingsFile);
    ASSERT_NE (xml, nullptr) << settingsFile.loadFileAsString();

    juce::PropertiesFile::Options options;
    juce::PropertiesFile file (settingsFile, options);
    ASSERT_TRUE (file.isValidFile());
    const auto lang = file.getValue ("lang");
    EXPECT_TRUE (lang == "0" || lang == "1") << lang;
}

TEST (NothingLost, ACorruptSettingsFileIsReplacedAtTheNextWrite)
{
    auto& settings = UserSettings::instance();
    const auto settingsFile = settings.fileOptions().getDefaultFile();
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());

    for (const char* damaged : { "<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"lang\" va", "\x01\x02garbage", "" })
    {
        ASSERT_TRUE (settingsFile.replaceWithText (damaged));
        settings.resetCachesForTesting();
        settings.setTipsEnabled (false);

        const auto xml = juce::parseXML (settingsFile);
        ASSERT_NE (xml, nullptr) << settingsFile.loadFileAsString();
        EXPECT_EQ (settings.openFile()->getValue ("tips"), "0");
        EXPECT_FALSE (settings.tipsEnabled());
    }
}
