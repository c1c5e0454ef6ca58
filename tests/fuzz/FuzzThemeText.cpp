// SPDX-License-Identifier: AGPL-3.0-or-later
// The texts that reach the theme code from files and from the name field: colour values and
// typed theme names.
#include "FuzzSupport.h"
#include "ui/tema/ThemeFiles.h"

namespace
{
using fuzzsupport::require;

/** The name field's text, or attributes of a parsed file. */
void check (const juce::String& text)
{
    juce::Colour colour (0x12345678u);

    if (ui::tema::parseThemeColour (text, colour))
    {
        require (colour.isOpaque(), "parsed colour opaque");
        juce::Colour again;
        require (ui::tema::parseThemeColour (ui::tema::formatThemeColour (colour), again) && again == colour,
                 "formatted colour parses back");
    }
    else
    {
        require (colour == juce::Colour (0x12345678u), "a failed parse leaves the result alone");
    }

    const auto name = ui::tema::sanitiseThemeName (text);
    require (name.length() <= ui::tema::maxThemeNameLength, "name at most 60 characters");
    require (! name.containsAnyOf ("/\\"), "no path separator");
    require (name != "." && name != "..", "no step out of the folder");

    for (auto c : name)
        require (c >= 0x20 && c != 0x7f, "no control character");

    const auto folder = ui::tema::themesFolder();
    const auto target = ui::tema::themeFileForName (text);

    if (name.isEmpty())
        require (target == juce::File(), "no file for an empty name");
    else
        require (target == juce::File() || target.getParentDirectory() == folder, "the file stays in the themes folder");

    // Every name but an empty one gets its file, in the folder.
    if (name.isNotEmpty() && folder != juce::File())
        require (target != juce::File(), "a sanitised name has its file");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return fuzzsupport::onText (data, size, check);
}
