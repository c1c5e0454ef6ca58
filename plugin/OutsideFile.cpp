// SPDX-License-Identifier: AGPL-3.0-or-later
#include "OutsideFile.h"

#include <filesystem>
#include <system_error>

namespace OutsideFile
{
namespace
{
    std::filesystem::path toPath (const juce::File& file)
    {
        return std::filesystem::u8path (file.getFullPathName().toStdString());
    }
} // namespace

bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    return file != juce::File() && std::filesystem::is_regular_file (toPath (file), error) && ! error;
}

std::optional<juce::MemoryBlock> read (const juce::File& file, juce::int64 maxBytes)
{
    if (! isRegularFile (file))
        return std::nullopt;

    std::error_code error;
    const auto size = std::filesystem::file_size (toPath (file), error);

    if (error || size > static_cast<std::uintmax_t> (maxBytes))
        return std::nullopt;

    juce::MemoryBlock data;
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return std::nullopt;

    in.readIntoMemoryBlock (data, static_cast<ssize_t> (maxBytes + 1));

    if (in.getStatus().failed() || static_cast<juce::int64> (data.getSize()) > maxBytes)
        return std::nullopt;

    return data;
}
} // namespace OutsideFile
