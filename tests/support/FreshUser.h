// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "plugin/UserSettings.h"
#include "ui/tema/Palette.h"
#include "ui/tema/ThemeFiles.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

// The user a test runs as: the temporary home of the test process, emptied before every test.
namespace uitest
{
/** The temporary home that TestMain set up for this process. */
inline juce::File home()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

/** A file of this name in the themes folder ("./" keeps a leading "~" a plain character
    rather than a home folder). */
inline juce::File themeFile (const juce::String& fileName)
{
    return ui::tema::themesFolder().getChildFile ("./" + fileName);
}

/** True when HOME is the temporary home of TestMain: a folder kavro-home-* in the temporary
    directory. Nothing is ever deleted unless this holds. */
inline bool homeIsTemporary()
{
    const auto h = home();
    return h.getFileName().startsWith ("kavro-home-")
           && h.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory));
}

/** Base fixture: every test starts as a fresh process of a fresh user would, with no settings
    file, no themes folder, empty caches, Turquesa at generation 0, the system language of the
    machine and a folder opener that only records. */
class FreshUser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (homeIsTemporary()) << "HOME is not a temporary test home: " << home().getFullPathName();
        wipe();
        UserSettings::instance().resetCachesForTesting();
        UserSettings::setSystemLanguageForTesting ({});
        ui::tema::resetCurrentThemeForTesting();
        ui::tema::setFolderOpenerForTesting ([this] (const juce::File& f)
                                             { openedFolders.add (f); });
    }

    void TearDown() override
    {
        ui::tema::setFolderOpenerForTesting ({});
        UserSettings::setSystemLanguageForTesting ({});
        UserSettings::instance().resetCachesForTesting();
        ui::tema::resetCurrentThemeForTesting();

        if (homeIsTemporary())
            wipe();
    }

    static void wipe()
    {
        for (const auto& f : home().findChildFiles (juce::File::findFilesAndDirectories, false))
            f.deleteRecursively();
    }

    static juce::File settingsFile() { return UserSettings::instance().openFile()->getFile(); }

    static void setSystemLanguage (const juce::String& code)
    {
        UserSettings::setSystemLanguageForTesting ([code]
                                                   { return code; });
    }

    /** Writes the settings file with the given keys, as the framework writes it. */
    static void writeSettings (std::initializer_list<std::pair<const char*, juce::String>> keys)
    {
        auto file = UserSettings::instance().openFile();

        for (const auto& [key, value] : keys)
            file->setValue (key, value);

        ASSERT_TRUE (file->saveIfNeeded());
    }

    juce::Array<juce::File> openedFolders;
};
} // namespace uitest
