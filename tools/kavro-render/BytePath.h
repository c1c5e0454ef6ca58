// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

#include <sys/types.h>

/** A file name as the system takes it: bytes, not text.

    A name on Linux may hold any byte but '/' and zero, in no particular encoding; a name
    that is not UTF-8 must still open, read and write the file it names. Nothing here reads
    ".." or a link as text either: the system resolves the name when it is used, and
    resolved() asks the system where that is.
*/
class BytePath
{
public:
    BytePath() = default;

    /** A name from the command line: taken from the working folder unless it starts with '/'. */
    static BytePath fromArgument (const std::string& name);

    bool isEmpty() const noexcept { return path.empty(); }
    const std::string& bytes() const noexcept { return path; }
    const char* c_str() const noexcept { return path.c_str(); }

    /** After the last '/'; empty for a name that ends in '/'. */
    std::string fileName() const;

    /** Up to the last '/' ("/" at the root). */
    std::string folder() const;

    /** The file name without its extension, and the extension with its dot (none for a
        name whose only dot leads it). */
    std::string stem() const;
    std::string extension() const;

    BytePath child (const std::string& name) const;

    /** For reports: the name as text, each byte that is not part of valid UTF-8 shown as
        U+FFFD. Never opens anything; two names can look alike. */
    juce::String text() const;
    juce::String fileNameText() const;

    /** Where the system puts this name now: the real path of its folder (links and ".."
        resolved by the system, as open() would) and the last name. The name itself is not
        followed, so this also places a file that does not exist yet. Nothing if the folder
        does not exist. A name that ends in "/", "." or ".." names a folder: its real path. */
    std::optional<std::string> resolved() const;

    /** The device and inode of what the name reaches now, following links; nothing if it
        reaches nothing. */
    std::optional<std::pair<dev_t, ino_t>> inode() const;

    /** Whether the two names reach the same file, existing or not: the same place once the
        system resolves their folders, or the same file on disk (a link, a hard link). */
    static bool sameFile (const BytePath& a, const BytePath& b);

    bool operator== (const BytePath& other) const noexcept { return path == other.path; }
    bool operator!= (const BytePath& other) const noexcept { return path != other.path; }

private:
    explicit BytePath (std::string p)
        : path (std::move (p)) {}

    std::string path;
};
