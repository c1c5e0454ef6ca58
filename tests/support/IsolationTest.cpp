// SPDX-License-Identifier: AGPL-3.0-or-later
// The test process never touches the real user's folders: TestMain points HOME at a fresh
// temporary folder, and on Linux every per-user location the plug-in uses derives from it. Nor
// does it fall back on whatever X server runs as display zero.
#include "support/UiTestSupport.h"

#include <pwd.h>
#include <unistd.h>

using namespace uitest;

class Isolation : public FreshUser
{
};

TEST_F (Isolation, PerUserLocationsLieInTheTemporaryHome)
{
    const auto h = home();
    ASSERT_TRUE (homeIsTemporary()) << h.getFullPathName();
    EXPECT_TRUE (h.isDirectory());

    // The account's own home is somewhere else.
    if (const auto* pw = getpwuid (getuid()))
    {
        EXPECT_NE (h, juce::File (juce::CharPointer_UTF8 (pw->pw_dir)));
    }

    // The framework resolves these through ~/.config/user-dirs.dirs, which does not exist in
    // the fresh home, so it falls back to ~/Documents and ~/.config: both inside the home.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_EQ (documents, h.getChildFile ("Documents"));
    EXPECT_EQ (appData, h.getChildFile (".config"));

    // The settings file: the framework puts a properties file with a folder name into
    // ~/<folder> on Linux (the Windows build uses the application-data folder).
    EXPECT_EQ (UserSettings::instance().openFile()->getFile(), h.getChildFile ("Fenrothalume").getChildFile ("Kavro.settings"));

    // The themes folder.
    EXPECT_EQ (ui::tema::themesFolder(), documents.getChildFile ("Fenrothalume").getChildFile ("Temas"));
    EXPECT_TRUE (ui::tema::themesFolder().isAChildOf (h));
}

TEST_F (Isolation, DocumentsFolderFollowsTheXdgUserDirsFileOfTheTemporaryHome)
{
    // A desktop that names its documents folder differently: the themes folder follows it and
    // still lies inside the temporary home.
    const auto dokumente = home().getChildFile ("Dokumente");
    ASSERT_TRUE (dokumente.createDirectory());
    ASSERT_TRUE (home().getChildFile (".config").createDirectory());
    ASSERT_TRUE (home().getChildFile (".config/user-dirs.dirs").replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"));

    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), dokumente);
    EXPECT_EQ (ui::tema::themesFolder(), dokumente.getChildFile ("Fenrothalume/Temas"));
}

TEST (IsolationFromDisplays, DisplayIsNeverLeftForTheFrameworkToFallBackOn)
{
    // An empty or missing DISPLAY would make the framework connect to display zero.
    const char* display = std::getenv ("DISPLAY");
    ASSERT_NE (display, nullptr);
    EXPECT_STRNE (display, "");
}
