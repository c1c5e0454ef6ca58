// SPDX-License-Identifier: AGPL-3.0-or-later
#include "DescriptorIo.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Serves libsndfile's callbacks on a descriptor, each recovering its object from the user-data
// pointer. Seeking changes only the position held here; reads and writes start there and advance
// it by the bytes actually moved. The descriptor's own offset is neither used nor moved.
DescriptorIo& io (void* self)
{
    return *static_cast<DescriptorIo*> (self);
}
} // namespace

SF_VIRTUAL_IO* DescriptorIo::callbacks() noexcept
{
    static SF_VIRTUAL_IO table { &DescriptorIo::length, &DescriptorIo::seek, &DescriptorIo::read, &DescriptorIo::write, &DescriptorIo::tell };
    return &table;
}

sf_count_t DescriptorIo::length (void* self)
{
    struct stat s
    {
    };
    return fstat (io (self).fd, &s) == 0 ? (sf_count_t) s.st_size : -1;
}

sf_count_t DescriptorIo::seek (sf_count_t offset, int whence, void* self)
{
    auto& d = io (self);
    sf_count_t base = 0;

    if (whence == SEEK_CUR)
        base = d.position;
    else if (whence == SEEK_END)
        base = length (self);
    else if (whence != SEEK_SET)
        return -1;

    // A failed length arrives as -1 and is refused too. From base 100, offset -100 gives 0; -101
    // is refused and the position stays.
    if (base < 0 || offset < -base)
        return -1;

    d.position = base + offset;
    return d.position;
}

sf_count_t DescriptorIo::read (void* data, sf_count_t count, void* self)
{
    auto& d = io (self);
    auto* bytes = static_cast<char*> (data);
    sf_count_t done = 0;

    while (done < count)
    {
        const auto n = pread (d.fd, bytes + done, (size_t) (count - done), (off_t) (d.position + done));

        if (n < 0 && errno == EINTR)
            continue;

        // End of file or an error: the caller gets the bytes read so far.
        if (n <= 0)
            break;

        done += n;
    }

    d.position += done;
    return done;
}

sf_count_t DescriptorIo::write (const void* data, sf_count_t count, void* self)
{
    auto& d = io (self);
    const auto* bytes = static_cast<const char*> (data);
    sf_count_t done = 0;

    while (done < count)
    {
        const auto n = pwrite (d.fd, bytes + done, (size_t) (count - done), (off_t) (d.position + done));

        if (n < 0 && errno == EINTR)
            continue;

        // Zero bytes written counts as failure too, since retrying could loop forever.
        if (n <= 0)
        {
            d.failed = true;
            break;
        }

        done += n;
    }

    d.position += done;
    // Rewriting the first 44 bytes of a 1000-byte file leaves this at 1000.
    d.end = d.position > d.end ? d.position : d.end;
    return done;
}

sf_count_t DescriptorIo::tell (void* self)
{
    return io (self).position;
}
