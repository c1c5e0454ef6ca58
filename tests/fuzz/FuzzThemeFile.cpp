// SPDX-License-Identifier: AGPL-3.0-or-later
// Theme file contents, as a user may drop any file into the themes folder.
#include "FuzzSupport.h"
#include "ui/tema/ThemeFiles.h"

namespace
{
juce::File* file = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::start();
    file = new juce::File (ui::tema::themesFolder().getChildFile ("Fuzz.frtema"));
    file->getParentDirectory().createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::require;

    require (file->replaceWithData (data, size), "input written");
    const auto theme = ui::tema::readThemeFile (*file);

    if (theme.has_value())
    {
        require (theme->name.length() <= ui::tema::maxThemeNameLength, "name at most 60 characters");

        for (auto colour : theme->colours.colours)
            require (colour.isOpaque(), "colours opaque");

        // A theme read is a theme that can be written and read back the same.
        const auto copy = file->getSiblingFile ("Copy.frtema");
        require (ui::tema::writeThemeFile (*theme, copy), "theme written");
        const auto back = ui::tema::readThemeFile (copy);
        require (back.has_value() && back->colours == theme->colours, "written theme reads back");
    }

    return 0;
}
