// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "Language.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <memory>

/** The per-user settings file (Kavro.settings in a folder "Fenrothalume"), shared by every
    instance of the plug-in in every host: language (`lang`), tips (`tips`) and the chosen
    user theme (`temaPropio`, read and written by the theme code).

    Exactly one object per process (instance()). The language and the tips switch are read
    from the file once per process into atomic caches; their setters update the cache first
    and then write the file at once. Every file access opens its own properties-file object and
    destroys it right after use.

    Threads: the message thread, or the thread on which a host constructs a processor.
*/
class UserSettings
{
public:
    /** The process-wide object. */
    static UserSettings& instance();

    /** Application name used for the file name. */
    const char* const appName = "Kavro";

    /** A new properties-file object for the settings file, which it reads at once (a missing
        or unreadable file gives no keys). Reading never creates the file. */
    std::unique_ptr<juce::PropertiesFile> openFile() const;

    /** The interface language: the one `lang` names (1 English, 0 Spanish, any other value
        Spanish); without the key, the one the system language asks for (defaultLanguageFor). */
    Language language();

    /** Whether the interface language is English: the question every text asks. */
    bool isEnglish() { return language() == Language::english; }

    /** Stores the language: the cache first (so the process sees it at once), then `lang` in
        the file, saved at once. A failed save still changes the cache. */
    void setLanguage (Language newLanguage);

    /** Whether tips are shown: `tips` non-zero or absent. */
    bool tipsEnabled();

    /** Stores the tips switch as setLanguage stores the language, under `tips` (1 or 0). */
    void setTipsEnabled (bool enabled);

    /** The options with which openFile opens the settings file. */
    juce::PropertiesFile::Options fileOptions() const;

    /** The language a system language code makes the default: the first of languageCycle
        whose ISO code the system's begins with, compared without regard to case; English
        when none does. */
    static Language defaultLanguageFor (const juce::String& systemLanguageCode);

    // Test hooks -------------------------------------------------------------------------
    // Hooks rather than seams: the settings object and its caches are one per process by
    // design, and the language is asked where a host builds a processor, far from any
    // constructor a test could hand something to.
    /** Test only: forgets both cached flags, as if the process had just started. */
    void resetCachesForTesting() noexcept;

    /** Test only: replaces the system language (juce::SystemStats::getUserLanguage) with
        the given provider; an empty function restores the system's own answer. */
    static void setSystemLanguageForTesting (std::function<juce::String()> provider);

    UserSettings (const UserSettings&) = delete;
    UserSettings& operator= (const UserSettings&) = delete;

private:
    UserSettings() = default;

    void store (std::atomic<int>& cache, const juce::String& key, int value);

    /** −1 = not read yet; otherwise the language's value (Language). */
    std::atomic<int> langCache { -1 };

    /** −1 = not read yet; 1 = tips on; 0 = tips off. */
    std::atomic<int> tipsCache { -1 };
};
