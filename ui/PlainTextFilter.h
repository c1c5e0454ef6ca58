// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** The input filter of the one-line text fields: typed or pasted text loses its control
    characters (C0, DEL and C1), and the field holds at most maxLength characters (0: no limit).
    A field for a number also refuses, whole, any typing or pasting with a character other
    than printable ASCII and "−" (the framework's layout of mixed-direction text computes
    positions outside its glyph runs, and no other character means anything in a number).

    Control characters mean nothing in a name or a number, and some of them (U+001C to U+001E,
    paragraph separators to the framework's text layout) make it read past its buffers when the
    text is measured or painted. Every text from outside that gets painted goes through
    removeControlCharacters for the same reason. */
class PlainTextFilter : public juce::TextEditor::InputFilter
{
public:
    enum class Accepts
    {
        anyText,
        numberText
    };

    explicit PlainTextFilter (int maxLength = 0, Accepts accepts = Accepts::anyText);

    juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override;

    static bool isControlCharacter (juce::juce_wchar c) noexcept;
    static bool containsControlCharacter (const juce::String& text);
    static juce::String removeControlCharacters (const juce::String& text);

private:
    int maxLength;
    Accepts accepts;

    JUCE_DECLARE_NON_COPYABLE (PlainTextFilter)
};
} // namespace ui
