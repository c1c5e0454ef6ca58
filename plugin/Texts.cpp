// SPDX-License-Identifier: AGPL-3.0-or-later
#include "Texts.h"

#include "UserSettings.h"

// Turns a text identifier into a string by using its enum value as an index into the chosen
// language's table, so the tables must keep the order of Text.
extern const TextTable spanishTexts;
extern const TextTable englishTexts;

namespace
{
const TextTable& tableOf (Language language)
{
    switch (language)
    {
        case Language::spanish:
            return spanishTexts;
        case Language::english:
            return englishTexts;
    }

    // Reached only with a value that is no enumerator, such as a bad cast.
    return englishTexts;
}
} // namespace

juce::String text (Text which, Language language)
{
    const auto index = static_cast<std::size_t> (which);
    const auto& table = tableOf (language);
    // Text::count equals the table's size, so it yields an empty string.
    return index < table.size() ? juce::String::fromUTF8 (table[index].utf8) : juce::String();
}

juce::String text (Text which)
{
    return text (which, UserSettings::instance().language());
}

namespace FixedText
{
juce::String aboutTitle()
{
    return juce::String (Identity::name) + " " + Identity::version;
}

juce::String invLCaption (bool oneChannel)
{
    return juce::String::fromUTF8 (oneChannel ? "Ø" : "Ø L");
}

juce::String invRCaption()
{
    return juce::String::fromUTF8 ("Ø R");
}
} // namespace FixedText
