// SPDX-License-Identifier: AGPL-3.0-or-later
// Settings file contents, as another program or a damaged disk may leave them: read at the
// start of a process (language, tips, chosen theme), then written again.
#include "FuzzSupport.h"
#include "plugin/UserSettings.h"
#include "ui/tema/Palette.h"
#include "ui/tema/ThemeFiles.h"

namespace
{
juce::File* settingsFile = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::start();
    settingsFile = new juce::File (UserSettings::instance().fileOptions().getDefaultFile());
    settingsFile->getParentDirectory().createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::require;

    auto& settings = UserSettings::instance();
    require (settingsFile->replaceWithData (data, size), "input written");
    settings.resetCachesForTesting();
    ui::tema::resetCurrentThemeForTesting();

    const bool english = settings.isEnglish();
    settings.tipsEnabled();
    ui::tema::restoreChosenTheme (settings);

    for (auto colour : ui::tema::palette().colours)
        require (colour.isOpaque(), "palette in force is opaque");

    // The next write leaves a well-formed file holding the value written.
    settings.setLanguage (english ? Language::spanish : Language::english);
    require (settings.isEnglish() == ! english, "the cache has the new value");
    require (juce::parseXML (*settingsFile) != nullptr, "the file is well-formed after a write");
    require (settings.openFile()->getIntValue ("lang", -1) == (english ? 0 : 1), "the file holds the value written");
    return 0;
}
