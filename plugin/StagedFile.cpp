// SPDX-License-Identifier: AGPL-3.0-or-later
#include "StagedFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

StagedFile::StagedFile (const std::string& folderName, const std::string& fileName, const Temporary& temporary)
    : name (fileName)
{
    folder = ::open (folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (folder < 0)
    {
        why = std::strerror (errno);
        return;
    }

    // A short name of its own, whatever the length of the target's: a name the system takes
    // wherever the target's is taken. Created exclusively, so nothing already there (a file
    // or a link planted under a guessed name) is ever opened.
    std::random_device entropy;
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temporaryName = temporary.prefix;

        for (int i = 0; i < 8; ++i)
            temporaryName += letters[entropy() % (sizeof (letters) - 1)];

        temporaryName += temporary.suffix;
        fd = openat (folder, temporaryName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, temporary.permissions);

        if (fd < 0 && errno != EEXIST)
            break;
    }

    if (fd < 0)
        why = std::strerror (errno);
}

StagedFile::~StagedFile()
{
    if (fd >= 0)
    {
        ::close (fd);

        if (! committed)
            unlinkat (folder, temporaryName.c_str(), 0);
    }

    if (folder >= 0)
        ::close (folder);
}

bool StagedFile::append (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        const auto n = pwrite (fd, bytes, numBytes, (off_t) appended);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            return false;

        bytes += n;
        numBytes -= (size_t) n;
        appended += n;
    }

    return true;
}

bool StagedFile::sync()
{
    return fd >= 0 && fsync (fd) == 0;
}

bool StagedFile::isComplete (juce::int64 expectedBytes) const
{
    struct stat s
    {
    };
    return fd >= 0 && fstat (fd, &s) == 0 && (juce::int64) s.st_size == expectedBytes;
}

bool StagedFile::commit()
{
    // One rename replaces the target at once: there is never a moment without it.
    committed = fd >= 0 && renameat (folder, temporaryName.c_str(), folder, name.c_str()) == 0;
    return committed;
}
