// SPDX-License-Identifier: AGPL-3.0-or-later
#include "OutsideFile.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OutsideFile
{
namespace
{
    std::filesystem::path toPath (const juce::File& file)
    {
        return std::filesystem::u8path (file.getFullPathName().toStdString());
    }

    /** Closes the descriptor when it goes. */
    struct Descriptor
    {
        explicit Descriptor (int d)
            : fd (d) {}
        ~Descriptor()
        {
            if (fd >= 0)
                ::close (fd);
        }
        Descriptor (const Descriptor&) = delete;
        Descriptor& operator= (const Descriptor&) = delete;

        const int fd;
    };
} // namespace

bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    return file != juce::File() && std::filesystem::is_regular_file (toPath (file), error) && ! error;
}

std::optional<juce::MemoryBlock> read (const juce::File& file, juce::int64 maxBytes)
{
    if (file == juce::File())
        return std::nullopt;

    return read (file.getFullPathName().toRawUTF8(), maxBytes);
}

std::optional<juce::MemoryBlock> read (const char* path, juce::int64 maxBytes)
{
    // One open, and everything after it goes through that descriptor: what is checked is what
    // is read, even if the name is made to point elsewhere meanwhile. Opening without waiting
    // keeps a pipe from blocking here; it is then refused as no regular file.
    const Descriptor in { ::open (path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) };
    struct stat info
    {
    };

    if (in.fd < 0 || ::fstat (in.fd, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size > maxBytes)
        return std::nullopt;

    // Room for one byte more than measured: a file that grows while it is read is not the file
    // that was checked.
    juce::MemoryBlock data ((size_t) info.st_size + 1);
    size_t filled = 0;

    for (;;)
    {
        const auto got = ::read (in.fd, static_cast<char*> (data.getData()) + filled, data.getSize() - filled);

        if (got == 0)
            break;

        if (got < 0)
        {
            if (errno == EINTR)
                continue;

            return std::nullopt;
        }

        filled += (size_t) got;

        if (filled == data.getSize())
            return std::nullopt;
    }

    data.setSize (filled);
    return data;
}
} // namespace OutsideFile
