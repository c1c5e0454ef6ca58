// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <array>

/** The interface languages. Each value is what the settings key "lang" stores for it. */
enum class Language
{
    spanish = 0,
    english = 1
};

/** The ISO 639-1 code of a language: a system language that begins with it (in any case)
    makes it the default. */
constexpr const char* isoCode (Language language) noexcept
{
    switch (language)
    {
        case Language::spanish:
            return "es";
        case Language::english:
            return "en";
    }

    return "";
}

/** Every language, in the order the language button steps through them. */
inline constexpr std::array<Language, 2> languageCycle { Language::english, Language::spanish };

/** The language after this one on the language button. */
constexpr Language nextLanguage (Language current) noexcept
{
    for (std::size_t i = 0; i < languageCycle.size(); ++i)
        if (languageCycle[i] == current)
            return languageCycle[(i + 1) % languageCycle.size()];

    return languageCycle.front();
}

/** The language a stored "lang" value names. A value no language has means Spanish, as files
    written before there was a choice of more than two expect. */
constexpr Language languageFromSetting (int stored) noexcept
{
    for (const auto language : languageCycle)
        if (static_cast<int> (language) == stored)
            return language;

    return Language::spanish;
}
