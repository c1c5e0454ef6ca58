// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "ui/tema/Palette.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

class UserSettings;

/** A named palette, as read from or written to a theme file and as edited in the theme
    editor. */
struct Theme
{
    juce::String name; ///< at most 60 characters
    Palette colours; ///< all opaque
};

/** Theme files (.frtema) and the themes folder Documents/Fenrothalume/Temas.

    A theme is identified everywhere by its file name, with the extension and without the
    folder. The file is UTF-8 XML with one element FRTEMA carrying the attributes version,
    nombre and the eight role keys ("#rrggbb"). The user's choice is remembered in the settings
    key temaPropio.

    All of this runs on the message thread, synchronously; nothing is cached.
*/
namespace ui::tema
{
inline constexpr const char* themeFileExtension = ".frtema";
inline constexpr const char* themeFilePattern = "*.frtema";
inline constexpr const char* themeRootTag = "FRTEMA";
inline constexpr const char* chosenThemeKey = "temaPropio";

/** Longest theme name, in characters. */
inline constexpr int maxThemeNameLength = 60;

/** Largest theme file that is read, in bytes. */
inline constexpr juce::int64 maxThemeFileBytes = 65536;

/** The themes folder: Documents/Fenrothalume/Temas. It need not exist; nothing here creates
    it except writing a theme and opening the folder. */
juce::File themesFolder();

/** The name typed by the user as used for the file name: trimmed, made a legal file name,
    without trailing dots and spaces, at most 60 characters. May be empty. Never contains a
    path separator, a control character or a name that steps out of the folder. */
juce::String sanitiseThemeName (const juce::String& typedName);

/** The file for a typed theme name: the sanitised name plus ".frtema" in the themes folder,
    or juce::File() if the name sanitises to nothing. */
juce::File themeFileForName (const juce::String& typedName);

/** Whether a stored file name (temaPropio) is a plain file name that may be looked up in the
    themes folder: sanitising-style checks leave it unchanged, and it is a single path
    component of at most 255 bytes. Such a value is never used as a path otherwise. */
bool isPlainThemeFileName (const juce::String& fileName);

/** Parses "#rrggbb" / "rrggbb" (white space at both ends allowed, any case). On success sets
    result (alpha always 0xFF) and returns true; otherwise leaves result alone. */
bool parseThemeColour (const juce::String& text, juce::Colour& result);

/** The colour as written to a theme file: "#" and six lower-case hex digits. */
juce::String formatThemeColour (juce::Colour colour);

/** Reads a theme file: a regular file of at most 64 KiB holding a well-formed FRTEMA element
    with a valid colour for every role. Any failure gives no theme, never a partial one. */
std::optional<Theme> readThemeFile (const juce::File& file);

/** Writes the theme, creating the folder if needed. The document goes to a temporary file
    in the same folder, which then replaces the target by a rename, so an existing file is
    replaced whole or not at all. Returns whether the file was written. */
bool writeThemeFile (const Theme& theme, const juce::File& file);

/** The files of the themes folder that match *.frtema (no folders, no recursion), in natural
    order of their file names ignoring case. Empty when the folder does not exist. */
juce::Array<juce::File> listThemeFiles();

/** The current theme as a starting point for editing: the current theme file without its
    extension as name (empty for Turquesa) and the current palette. */
Theme themeFromCurrent();

/** temaPropio := fileName, saved at once. */
void storeChosenTheme (UserSettings& settings, const juce::String& fileName);

/** Reads the file; if it is a theme, remembers its file name and applies it. Returns whether
    it was applied (false: nothing changed). */
bool applyThemeFile (UserSettings& settings, const juce::File& file);

/** Applies the remembered theme, or Turquesa if there is none or it cannot be read. The
    settings are left as they were; the generation advances in both cases. */
void restoreChosenTheme (UserSettings& settings);

/** Creates the themes folder if needed and opens it in the system's file manager. Failures
    are not reported. */
void openThemesFolder();

/** Test only: replaces what openThemesFolder does with the folder once it exists (by default
    juce::File::startAsProcess). An empty function restores the default. A hook, not a seam:
    the folder is opened from menus of the process-wide theme code, which no test constructs. */
void setFolderOpenerForTesting (std::function<void (const juce::File&)> opener);
} // namespace ui::tema
