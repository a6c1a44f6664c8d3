/*
 * Tests writing, reading and removing owner-only files. A write replaces the whole file with mode
 * 0600 and leaves nothing else in the folder. A symlink at the target is replaced by a plain file
 * instead of being followed. Reads report Missing, TooLarge or Unreadable depending on the case.
 * Removing an absent file counts as success, while removing a folder fails.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/file_replace.h"
#include "platform/private_file.h"
#include "support/folder_entries.h"
#include "support/temp_dir.h"

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

using testing::folder_entries;

TEST(PrivateFile, ReplacesWholeOwnerOnlyAndLeavesNoTemporary) {
    testing::TempDir dir;
    const auto target = dir / "auth-session.dpapi";
    ASSERT_TRUE(write_private_file(target, "first and longer"));
    // The second write is shorter and holds an embedded NUL. Reading back exactly these seven
    // bytes shows the file was replaced whole, not overwritten in place or cut at the NUL.
    ASSERT_TRUE(write_private_file(target, std::string("sec\0ond", 7)));
    EXPECT_EQ(read_private_file(target, 1024), std::string("sec\0ond", 7));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits, and 0600 is owner read and write with
    // nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A single entry shows no temporary file was left beside the target.
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"auth-session.dpapi"});
}

TEST(PrivateFile, ALinkPlantedAtTheTargetIsReplacedNotWrittenThrough) {
    testing::TempDir dir;
    const auto victim = dir / "victim";
    std::ofstream(victim) << "keep me";
    fs::create_symlink(victim, dir / "auth-session.dpapi");
    ASSERT_TRUE(write_private_file(dir / "auth-session.dpapi", "sealed"));
    // The link's target keeping its text shows the write never went through the link.
    EXPECT_EQ(read_file(victim).value_or(""), "keep me");
    EXPECT_FALSE(fs::is_symlink(dir / "auth-session.dpapi"));
    EXPECT_EQ(read_private_file(dir / "auth-session.dpapi", 100), "sealed");
}

TEST(PrivateFile, ReadsTellMissingFromUnreadable) {
    testing::TempDir dir;
    std::ofstream(dir / "real") << "12345";
    fs::create_symlink(dir / "real", dir / "link");
    fs::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const struct {
        fs::path path;
        std::size_t limit;
        // An empty failure means the read must succeed and return "12345".
        std::optional<PrivateReadFailure> failure;
    } cases[] = {
        {dir / "real", 5, std::nullopt},
        {dir / "absent", 5, PrivateReadFailure::Missing},
        {dir / "no-folder" / "absent", 5, PrivateReadFailure::Missing},
        {dir / "real", 4, PrivateReadFailure::TooLarge},
        {dir / "link", 5, PrivateReadFailure::Unreadable},
        {dir / "folder", 5, PrivateReadFailure::Unreadable},
        {dir / "fifo", 5, PrivateReadFailure::Unreadable},
        {dir / "real" / "below-a-file", 5, PrivateReadFailure::Unreadable},
    };
    // The 5-byte file reads with a limit of 5 but is TooLarge at 4, so a size equal to the limit
    // passes. A missing parent folder counts as Missing, while a path below a regular file is
    // Unreadable.
    for (const auto& c : cases) {
        auto read = read_private_file(c.path, c.limit);
        if (!c.failure) {
            EXPECT_EQ(read.value_or("?"), "12345") << c.path;
        } else {
            // ASSERT stops the case here, so error() is never called on a successful read.
            ASSERT_FALSE(read) << c.path;
            EXPECT_EQ(read.error().failure, *c.failure) << c.path;
        }
    }
}

TEST(PrivateFile, RemovingAMissingFileSucceedsAndAFolderFails) {
    testing::TempDir dir;
    std::ofstream(dir / "file") << "x";
    EXPECT_TRUE(remove_file_if_present(dir / "file"));
    EXPECT_FALSE(fs::exists(dir / "file"));
    // Removing an absent file must still succeed.
    EXPECT_TRUE(remove_file_if_present(dir / "file"));
    fs::create_directories(dir / "folder");
    EXPECT_FALSE(remove_file_if_present(dir / "folder"));
}

}  // namespace
}  // namespace torlu::platform
