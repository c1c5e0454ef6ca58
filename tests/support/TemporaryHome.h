// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

/** Points HOME and the XDG user folders at a new temporary directory for the life of the
    object, so a test process never touches the developer's own settings or documents. */
class TemporaryHome
{
public:
    TemporaryHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kavro-home-XXXXXX").string();

        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();

        path = pattern;
        setenv ("HOME", path.c_str(), 1);

        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR" })
            unsetenv (name);
    }

    ~TemporaryHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    const std::filesystem::path& get() const noexcept { return path; }

private:
    std::filesystem::path path;
};
