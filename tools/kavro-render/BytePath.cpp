// SPDX-License-Identifier: AGPL-3.0-or-later
#include "BytePath.h"

#include <climits>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

// Turns a command-line name into a path and answers where it leads, working on raw bytes
// throughout. The name parts are cut by searching for the last slash or dot, and only resolved()
// and inode() ask the file system. sameFile() combines those two, so its answer holds for the
// moment of the call. A relative name is joined to the working folder here, once.
BytePath BytePath::fromArgument (const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return BytePath (name);

    std::unique_ptr<char, decltype (&std::free)> cwd (getcwd (nullptr, 0), &std::free);

    // Without a working folder the name stays relative and is left for the system to resolve at
    // use.
    if (cwd == nullptr)
        return BytePath (name);

    std::string base (cwd.get());
    return BytePath (base == "/" ? "/" + name : base + "/" + name);
}

std::string BytePath::fileName() const
{
    const auto slash = path.rfind ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

std::string BytePath::folder() const
{
    const auto slash = path.rfind ('/');

    if (slash == std::string::npos)
        return ".";

    return slash == 0 ? "/" : path.substr (0, slash);
}

std::string BytePath::stem() const
{
    const auto name = fileName();
    const auto dot = name.rfind ('.');
    // Only the last dot counts: "a.tar.gz" gives "a.tar", while ".profile" stays whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr (0, dot);
}

std::string BytePath::extension() const
{
    const auto name = fileName();
    const auto dot = name.rfind ('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr (dot);
}

BytePath BytePath::child (const std::string& name) const
{
    return BytePath (! path.empty() && path.back() == '/' ? path + name : path + "/" + name);
}

juce::String BytePath::text() const
{
    return juce::String::fromUTF8 (path.data(), (int) path.size());
}

juce::String BytePath::fileNameText() const
{
    const auto name = fileName();
    return juce::String::fromUTF8 (name.data(), (int) name.size());
}

std::optional<std::string> BytePath::resolved() const
{
    const auto real = [] (const std::string& p) -> std::optional<std::string>
    {
        std::unique_ptr<char, decltype (&std::free)> r (realpath (p.c_str(), nullptr), &std::free);

        if (r == nullptr)
            return {};

        return std::string (r.get());
    };

    const auto name = fileName();

    // These have no last name to keep apart from the folder, so the whole path must exist to be
    // resolved.
    if (name.empty() || name == "." || name == "..")
        return real (path);

    auto where = real (folder());

    if (! where)
        return {};

    return *where == "/" ? "/" + name : *where + "/" + name;
}

std::optional<std::pair<dev_t, ino_t>> BytePath::inode() const
{
    struct stat s
    {
    };

    if (path.empty() || stat (path.c_str(), &s) != 0)
        return {};

    return std::pair { s.st_dev, s.st_ino };
}

bool BytePath::sameFile (const BytePath& a, const BytePath& b)
{
    // Two empty names are equal as strings but name no file.
    if (a.isEmpty() || b.isEmpty())
        return false;

    if (a == b)
        return true;

    const auto ra = a.resolved(), rb = b.resolved();

    if (ra && rb && *ra == *rb)
        return true;

    // Catches links, whose places differ; device and inode must both match.
    const auto ia = a.inode(), ib = b.inode();
    return ia && ib && *ia == *ib;
}
