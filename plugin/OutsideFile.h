// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Reading files that come from outside (session states, the settings file, theme files, the
    renderer's inputs), whatever the path turns out to name.

    A path may name a folder, a device such as /dev/zero that never ends, or a pipe that
    blocks the reader until someone writes to it, directly or through a link. Only regular
    files are opened, and no more than a stated number of bytes is ever read or held.
*/
namespace OutsideFile
{
/** Whether the path names a regular file, following symbolic links. */
bool isRegularFile (const juce::File& file);

/** The whole content of a regular file of at most maxBytes; nothing for anything else,
    a larger file, or a failed read. The file is opened once and checked and read through
    that one descriptor, so a name swapped in between cannot slip anything past the check.
    A file that grows while it is read is refused too. */
std::optional<juce::MemoryBlock> read (const juce::File& file, juce::int64 maxBytes);

/** The same, for a name given as the system's bytes (which need not be UTF-8). */
std::optional<juce::MemoryBlock> read (const char* path, juce::int64 maxBytes);
} // namespace OutsideFile
