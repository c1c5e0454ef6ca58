// SPDX-License-Identifier: AGPL-3.0-or-later
// What the Standalone application reads from outside at every start. Its own settings file
// (audio set-up and saved state) goes through the rules of the plug-in's settings file: a
// damaged one (nested too deep, a pipe in its place) is set aside and the window appears.
// Before, the deep file crashed every start and the pipe kept the window from ever
// appearing. A font folder holding a name that is not UTF-8 corrupted the heap. Skipped
// unless KAVRO_TEST_ON_SCREEN is set (ctest's editor.on_screen).
#include "support/StandaloneApp.h"
#include "support/XScreen.h"

#include <cstdlib>
#include <filesystem>
#include <functional>

#include <sys/stat.h>

using namespace edtest;

namespace
{
class StandaloneSettingsOnScreen : public EditorScreenTest
{
protected:
    const juce::File settings = StandaloneApp::settingsOptions().getDefaultFile();
    const juce::File aside = settings.getSiblingFile (settings.getFileName() + ".damaged");

    void TearDown() override
    {
        settings.deleteFile();
        aside.deleteFile();
        EditorScreenTest::TearDown();
    }
};
} // namespace

TEST_F (StandaloneSettingsOnScreen, DamagedSettingsFileIsSetAsideAndTheWindowAppears)
{
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&)> make;
    };

    const Case cases[] = {
        { "30,000 nested levels",
          [] (const juce::File& f)
          {
              juce::String text ("<?xml version=\"1.0\"?><PROPERTIES>");

              for (int i = 0; i < 30000; ++i)
                  text << "<a>";

              return f.replaceWithText (text);
          } },
        { "a pipe", [] (const juce::File& f)
          { return mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (settings.getParentDirectory().createDirectory());
        settings.deleteFile();
        aside.deleteFile();
        ASSERT_TRUE (c.make (settings));

        StandaloneApp app;
        ASSERT_TRUE (app.start());
        EXPECT_TRUE (aside.exists() || aside.isSymbolicLink()) << "the damaged file is kept beside, for the user";
        ASSERT_TRUE (app.quit());

        // What the application wrote when it quit is a settings file it reads again.
        EXPECT_TRUE (juce::PropertiesFile (StandaloneApp::settingsOptions()).isValidFile());
        EXPECT_TRUE (settings.existsAsFile());
    }
}

TEST_F (StandaloneSettingsOnScreen, FontFolderWithANameThatIsNotUtf8)
{
    // The framework lists the fonts of JUCE_FONT_PATH at start-up; a Latin-1 name among them
    // ("Sans \xe0 moi.ttf") overran the heap (free(): invalid next size).
    namespace fs = std::filesystem;
    const auto fonts = fs::path (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().toStdString()) / "fonts";
    fs::create_directories (fonts);
    const fs::path dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    fs::copy_file (dejaVu, fonts / "DejaVuSans.ttf", fs::copy_options::overwrite_existing);
    fs::copy_file (dejaVu, fonts / "Sans \xe0 moi tr\xe8s gras.ttf", fs::copy_options::overwrite_existing);

    setenv ("JUCE_FONT_PATH", fonts.c_str(), 1);
    StandaloneApp app;
    const auto started = app.start();
    const auto quit = started ? app.quit() : ::testing::AssertionFailure();
    unsetenv ("JUCE_FONT_PATH");

    EXPECT_TRUE (started);
    EXPECT_TRUE (quit);
}
