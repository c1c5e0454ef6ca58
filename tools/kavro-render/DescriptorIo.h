// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <sndfile.h>

/** libsndfile's file access through one open descriptor, so that the library reads and
    writes exactly the file that was checked and opened, whatever its name names by then.

    Reads and writes go to the stated positions (pread, pwrite) and are whole unless the
    file ends or the system refuses; every failed write is noted, and so is how far the file
    was written, for the check that the file on disk is complete.
*/
class DescriptorIo
{
public:
    /** The descriptor stays the caller's; it must outlive this object. */
    explicit DescriptorIo (int descriptor) noexcept
        : fd (descriptor) {}

    /** Callbacks for sf_open_virtual, with this object as their user data. */
    static SF_VIRTUAL_IO* callbacks() noexcept;

    bool writeFailed() const noexcept { return failed; }
    sf_count_t writtenEnd() const noexcept { return end; }

private:
    static sf_count_t length (void* self);
    static sf_count_t seek (sf_count_t offset, int whence, void* self);
    static sf_count_t read (void* data, sf_count_t count, void* self);
    static sf_count_t write (const void* data, sf_count_t count, void* self);
    static sf_count_t tell (void* self);

    int fd;
    sf_count_t position = 0, end = 0;
    bool failed = false;
};
