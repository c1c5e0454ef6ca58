// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The rules every properties file that the framework reads at start-up goes through first:
    the plug-in's own settings (Kavro.settings) and the Standalone application's (its audio
    set-up and saved state).

    The framework's reader trusts the file: it blocks on a pipe, reads a device such as
    /dev/zero until memory runs out, runs past the end of text that is not well-formed UTF-8,
    loops on a processing instruction after the declaration and overflows the stack on a
    deeply nested document. A file like that is damaged and is moved aside (a link is moved,
    never what it points to), so that reading sees no keys and the next write makes a
    well-formed file.
*/
namespace SettingsFile
{
/** The largest settings file that is read; anything larger is damaged. */
inline constexpr juce::int64 maxBytes = 1 << 20;

/** Whether the file's bytes may be given to the framework's properties reader: XML text with
    no zero byte, well-formed UTF-8, passed by the XML gate. */
bool isSafeContent (const juce::MemoryBlock& bytes);

/** Moves a damaged file to "NAME.damaged" beside it (or deletes it if it cannot be moved).
    A missing file and a folder in its place are left alone: the framework reads either as a
    file without keys. */
void setAsideIfDamaged (const juce::File& file);
} // namespace SettingsFile
