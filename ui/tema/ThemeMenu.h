// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "plugin/Language.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class UserSettings;

/** The theme menu: the built-in Turquesa, the user's theme files, a new theme from the colours
    now in force, and the themes folder in the file manager. Opened from the About box,
    attached to a component of the main editor (the anchor). Message thread only. */
namespace ui::tema
{
/** Result numbers of the menu's items. A listed theme file i (from 0) gives
    firstThemeFileResult + i. */
inline constexpr int builtInThemeResult = 200;
inline constexpr int firstThemeFileResult = 300;
inline constexpr int newThemeResult = 400;
inline constexpr int openFolderResult = 401;

/** At most this many theme files are listed. */
inline constexpr int maxListedThemes = 100;

/** The name a theme file shows in the menu: its file name without folder and extension. */
juce::String themeMenuItemName (const juce::File& file);

/** The menu for the given theme files (as listed, in order) and current theme file, in
    English or in Spanish. */
juce::PopupMenu buildThemeMenu (Language language, const juce::Array<juce::File>& files, const juce::String& currentFile);

/** What a result of the menu does. files is the list the menu was built from; nothing
    happens once the anchor is gone. */
void handleThemeMenuResult (int result, UserSettings& settings, const juce::Component::SafePointer<juce::Component>& anchor, const juce::Array<juce::File>& files, const std::function<void()>& onNewTheme, const std::function<void()>& onThemeChanged);

/** Builds the menu from the themes folder as it is now and shows it at the anchor, drawn by
    the anchor's look-and-feel; returns at once. The result arrives later on the message
    thread. */
void showThemeMenu (UserSettings& settings, juce::Component& anchor, std::function<void()> onNewTheme, std::function<void()> onThemeChanged);
} // namespace ui::tema
