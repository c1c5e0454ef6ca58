// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <string>

#include <sys/types.h>

/** A file written beside its target and put in the target's place only when complete.

    The target's folder is opened once, as the system resolves it, and everything happens
    through that: the temporary file is created in it under a short new name (never
    following a link, never opening a file that was there), and the rename puts it in
    place of the name in that same folder. Until commit, the target is untouched; if the
    object goes without a commit, the temporary file goes with it. Names are the system's
    bytes, which need not be UTF-8.
*/
class StagedFile
{
public:
    /** How the temporary file is made: its name, a random part between prefix and suffix,
        and the permissions it is created with (less the umask). */
    struct Temporary
    {
        const char* prefix;
        const char* suffix;
        mode_t permissions;
    };

    /** Stages the file called name in folder. */
    StagedFile (const std::string& folder, const std::string& name, const Temporary& temporary);
    ~StagedFile();

    StagedFile (const StagedFile&) = delete;
    StagedFile& operator= (const StagedFile&) = delete;

    /** Whether the temporary file was created; if not, why says so. */
    bool isOpen() const noexcept { return fd >= 0; }
    const juce::String& whyNotOpen() const noexcept { return why; }

    /** The temporary file, open for reading and writing. */
    int getDescriptor() const noexcept { return fd; }

    /** Writes bytes at the end of what was written so far; false on any failure. */
    bool append (const void* data, size_t numBytes);

    /** Waits until what was written is on the disk; false if the system cannot say so. */
    bool sync();

    /** Whether the file on disk holds exactly the given number of bytes, all of them on
        disk. */
    bool isComplete (juce::int64 expectedBytes) const;

    /** Moves the file over the target. */
    bool commit();

private:
    int folder = -1, fd = -1;
    std::string name, temporaryName;
    juce::int64 appended = 0;
    bool committed = false;
    juce::String why;
};
