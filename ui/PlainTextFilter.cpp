// SPDX-License-Identifier: AGPL-3.0-or-later
#include "PlainTextFilter.h"

namespace ui
{
// Vets text on its way into a text field. Control characters go first, then a number field may
// refuse what remains as a whole, and the length limit cuts last, so that removed characters use
// up no room.
PlainTextFilter::PlainTextFilter (int maxLengthIn, Accepts acceptsIn)
    : maxLength (juce::jmax (0, maxLengthIn)), accepts (acceptsIn)
{
}

juce::String PlainTextFilter::filterNewText (juce::TextEditor& editor, const juce::String& newInput)
{
    auto text = removeControlCharacters (newInput);

    if (accepts == Accepts::numberText)
    {
        // Above 0x7e, so the range test below needs an exception for it.
        constexpr juce::juce_wchar minusSign = 0x2212;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            if (const auto c = p.getAndAdvance(); c > 0x7e && c != minusSign)
                return {};
    }

    if (maxLength > 0)
    {
        // What the selection replaces frees its room, as the framework's own length limit does.
        const int room = maxLength - (editor.getTotalNumChars() - editor.getHighlightedRegion().getLength());
        // With a limit of 10 and 8 characters present, 3 of them selected, room is 10 - (8 - 3) =
        // 5. A field already over its limit would give a negative room, hence the floor at 0.
        text = text.substring (0, juce::jmax (0, room));
    }

    return text;
}

bool PlainTextFilter::isControlCharacter (juce::juce_wchar c) noexcept
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

bool PlainTextFilter::containsControlCharacter (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (isControlCharacter (p.getAndAdvance()))
            return true;

    return false;
}

juce::String PlainTextFilter::removeControlCharacters (const juce::String& text)
{
    // The usual case: without a control character the text needs no rebuilding.
    if (! containsControlCharacter (text))
        return text;

    juce::String result;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); ! isControlCharacter (c))
            result += juce::String::charToString (c);

    return result;
}
} // namespace ui
