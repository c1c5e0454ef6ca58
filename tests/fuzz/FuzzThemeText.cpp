// SPDX-License-Identifier: AGPL-3.0-or-later
// The texts that reach the theme code from files and from the name field: colour values and
// typed theme names.
#include "FuzzSupport.h"
#include "plugin/StateBlob.h"
#include "ui/tema/ThemeFiles.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::require;

    // Text reaches these functions as strings of the framework, which hold valid UTF-8 only
    // (the name field's text, or attributes of a parsed file).
    if (! StateBlob::isWellFormedUtf8 (data, static_cast<int> (size)))
        return 0;

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));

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

    // Known and reported: a plain name beginning with '~' is taken by the framework as a home
    // folder; the callers' own check that the file is in the folder refuses it.
    if (ui::tema::isPlainThemeFileName (text) && ! text.startsWithChar ('~'))
        require (folder.getChildFile (text).getParentDirectory() == folder, "a plain name stays in the folder");

    return 0;
}
