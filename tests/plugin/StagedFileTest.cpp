// SPDX-License-Identifier: AGPL-3.0-or-later
// The staged file that the renderer's outputs and the theme files are written through: its
// temporary file takes the name and permissions each caller asks for, the target changes
// only at the commit, and whatever fails leaves the folder as it was.
#include "plugin/StagedFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;

/** A folder of its own in the test's temporary home, with a target that holds "old". */
struct StagedFiles : ::testing::Test
{
    void SetUp() override
    {
        // umask belongs to the whole process, so the old mask is kept for TearDown. With 022 in
        // force the expected permissions are fixed, whatever mask the tests were started with.
        previousMask = umask (022);
        fs::create_directories (folder);
        write (folder / "target", "old");
    }

    void TearDown() override
    {
        fs::remove_all (folder);
        umask (previousMask);
    }

    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the next line runs. Opening truncates what the file held.
    static void write (const fs::path& file, const std::string& text) { std::ofstream (file) << text; }

    static std::string read (const fs::path& file)
    {
        std::ifstream in (file);
        return { std::istreambuf_iterator<char> (in), {} };
    }

    /** Every file below the folder and what it holds; folders as "/". */
    std::map<std::string, std::string> contents() const
    {
        // The map is sorted by relative path, so two listings compare equal whatever order the
        // iterator visits the entries in.
        std::map<std::string, std::string> all;

        for (const auto& entry : fs::recursive_directory_iterator (folder))
            all[fs::relative (entry.path(), folder).string()] = entry.is_directory() ? "/" : read (entry.path());

        return all;
    }

    static mode_t permissionsOf (const fs::path& file)
    {
        struct stat s
        {
        };
        // A failed stat gives 0, which none of the expected permissions equals, so a missing file
        // fails the comparison.
        return stat (file.c_str(), &s) == 0 ? (s.st_mode & 0777) : 0;
    }

    // TearDown deletes this whole folder, so HOME must be set, and to a place where "staged" holds
    // nothing worth keeping.
    const fs::path folder = fs::path (std::getenv ("HOME")) / "staged";
    mode_t previousMask = 0;
};
} // namespace

TEST_F (StagedFiles, TheTemporaryFileIsMadeAsAskedAndTakesThePlaceOfTheTarget)
{
    // The renderer's, the theme files' and a bare one.
    for (const auto& t : { StagedFile::Temporary { ".kavro-", "", 0666 },
                           StagedFile::Temporary { ".frtema-", ".tmp", 0644 },
                           StagedFile::Temporary { "", "", 0600 } })
    {
        SCOPED_TRACE (t.prefix);
        StagedFile staged (folder.string(), "target", t);
        ASSERT_TRUE (staged.isOpen()) << staged.whyNotOpen();

        auto files = contents();
        ASSERT_EQ (files.size(), 2u);
        EXPECT_EQ (files.at ("target"), "old") << "the target is untouched until the commit";
        // With the target gone from the map, the one entry left is the temporary file, whose name
        // cannot be known beforehand.
        files.erase ("target");
        const std::string temporary = files.begin()->first, prefix = t.prefix, suffix = t.suffix;
        // Eight varying characters stand between prefix and suffix: ".frtema-" and ".tmp" make 8 +
        // 8 + 4 = 20.
        ASSERT_EQ (temporary.size(), prefix.size() + 8 + suffix.size()) << temporary;
        EXPECT_EQ (temporary.substr (0, prefix.size()), prefix);
        EXPECT_EQ (temporary.substr (prefix.size(), 8).find_first_not_of ("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos) << temporary;
        EXPECT_EQ (temporary.substr (prefix.size() + 8), suffix);
        // The mask clears group and other write: 0666 becomes 0644, while 0644 and 0600 stay as
        // they are.
        EXPECT_EQ (permissionsOf (folder / temporary), t.permissions & ~mode_t (022));

        EXPECT_TRUE (staged.append ("new", 3));
        EXPECT_TRUE (staged.sync());
        EXPECT_FALSE (staged.isComplete (4));
        EXPECT_TRUE (staged.isComplete (3));
        EXPECT_TRUE (staged.commit());

        // Comparing the whole listing also shows that the temporary name is gone after the commit.
        EXPECT_EQ (contents(), (std::map<std::string, std::string> { { "target", "new" } }));
        EXPECT_EQ (permissionsOf (folder / "target"), t.permissions & ~mode_t (022));
        // The next round expects "old" in the target again.
        write (folder / "target", "old");
    }
}

TEST_F (StagedFiles, WhateverFailsLeavesTheFolderAsItWas)
{
    fs::create_directory (folder / "a folder");
    write (folder / "a folder" / "inside", "kept");

    struct Case
    {
        const char* what;
        std::string subfolder, name;
        // commits says that commit() is called, and it must then fail; it does not mean success.
        bool opens, commits;
    };

    // The 300-letter name still opens, because the temporary's name does not contain the target's;
    // only the commit meets the limit.
    for (const auto& c : { Case { "given up before the commit", "", "target", true, false },
                           Case { "a folder in the way", "", "a folder", true, true },
                           Case { "a name too long for the system", "", std::string (300, 'l'), true, true },
                           Case { "no such folder", "missing", "target", false, true } })
    {
        SCOPED_TRACE (c.what);
        const auto before = contents();
        {
            StagedFile staged ((folder / c.subfolder).string(), c.name, { ".kavro-", "", 0666 });
            EXPECT_EQ (staged.isOpen(), c.opens);
            EXPECT_EQ (staged.whyNotOpen().isEmpty(), c.opens);
            EXPECT_EQ (staged.append ("new", 3), c.opens);
            EXPECT_EQ (staged.sync(), c.opens);

            if (c.commits)
                EXPECT_FALSE (staged.commit());
        }
        // The inner block has ended, so the staged file's destructor has run before the folder is
        // compared.
        EXPECT_EQ (contents(), before);
    }
}
