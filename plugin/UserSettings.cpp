// SPDX-License-Identifier: AGPL-3.0-or-later
#include "UserSettings.h"

#include "Identity.h"
#include "SettingsFile.h"

#include <juce_core/juce_core.h>

namespace
{
// A function-local static exists from its first use, even during another file's static
// initialisation. It is returned by reference so that the test hook can assign to it.
std::function<juce::String()>& systemLanguageOverride()
{
    static std::function<juce::String()> provider;
    return provider;
}

juce::String systemLanguage()
{
    if (const auto& provider = systemLanguageOverride())
        return provider();

    return juce::SystemStats::getUserLanguage();
}
} // namespace

UserSettings& UserSettings::instance()
{
    static UserSettings settings;
    return settings;
}

juce::PropertiesFile::Options UserSettings::fileOptions() const
{
    juce::PropertiesFile::Options options;
    options.applicationName = appName;
    options.filenameSuffix = ".settings";
    options.folderName = Identity::manufacturer;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // A negative delay means no timed save: a change is written by saveIfNeeded, or when the
    // object is destroyed.
    options.millisecondsBeforeSaving = -1;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

std::unique_ptr<juce::PropertiesFile> UserSettings::openFile() const
{
    const auto options = fileOptions();
    // Has to come first, because the PropertiesFile constructor reads the file.
    SettingsFile::setAsideIfDamaged (options.getDefaultFile());
    return std::make_unique<juce::PropertiesFile> (options);
}

Language UserSettings::defaultLanguageFor (const juce::String& systemLanguageCode)
{
    // For example, "es-MX" begins with "es" and gives Spanish, while "fr" matches neither and
    // falls through to English.
    for (const auto language : languageCycle)
        if (systemLanguageCode.startsWithIgnoreCase (isoCode (language)))
            return language;

    return Language::english;
}

Language UserSettings::language()
{
    if (const auto cached = langCache.load(); cached >= 0)
        return languageFromSetting (cached);

    int value = 0;
    {
        const auto file = openFile();
        const auto fallback = defaultLanguageFor (systemLanguage());
        // The fallback counts only when the key is absent, and it is not written back, so a later
        // process asks the system again.
        value = file->getIntValue ("lang", static_cast<int> (fallback));
    }

    // Cached as the language it names, so a stored value below 0 cannot read as "not read yet".
    const auto result = languageFromSetting (value);
    langCache.exchange (static_cast<int> (result));
    return result;
}

bool UserSettings::tipsEnabled()
{
    if (const auto cached = tipsCache.load(); cached >= 0)
        return cached == 1;

    int b = 1;
    {
        const auto file = openFile();
        b = file->getIntValue ("tips", 1);
    }

    // Reduced to 0 or 1, since a stored -1 means tips on but would look unread in the cache.
    tipsCache.exchange (b != 0 ? 1 : 0);
    return b != 0;
}

void UserSettings::setTipsEnabled (bool enabled)
{
    store (tipsCache, "tips", enabled ? 1 : 0);
}

void UserSettings::setLanguage (Language newLanguage)
{
    store (langCache, "lang", static_cast<int> (newLanguage));
}

void UserSettings::store (std::atomic<int>& cache, const juce::String& key, int value)
{
    cache.exchange (value);

    // A fresh object rereads the file, so keys saved by other instances since then survive this
    // write.
    const auto file = openFile();
    file->setValue (key, value);
    // Setting an unchanged value leaves nothing to save, and the result is ignored, so callers
    // don't learn of a failed write.
    file->saveIfNeeded();
}

void UserSettings::resetCachesForTesting() noexcept
{
    langCache.store (-1);
    tipsCache.store (-1);
}

// A language already cached stays in force until resetCachesForTesting is called.
void UserSettings::setSystemLanguageForTesting (std::function<juce::String()> provider)
{
    systemLanguageOverride() = std::move (provider);
}
