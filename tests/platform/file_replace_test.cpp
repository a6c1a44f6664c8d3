/*
 * Tests replace_file_atomically, read_file and random_file_suffix. A replace leaves the whole new
 * text and no temporary file beside the target. Owner-only files get mode 0600. Failures come back
 * as the system message followed by its error number.
 */
#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "platform/os_error.h"
#include "support/temp_dir.h"

namespace torlu::platform {
namespace {

TEST(FileReplace, ReplacesWholeAndLeavesNoTemporaryBehind) {
    testing::TempDir dir;
    const auto target = dir / "file.json";
    // The first text is longer, so a second write that only overwrote its start would leave a tail
    // behind.
    ASSERT_TRUE(replace_file_atomically(target, "first, and longer"));
    ASSERT_TRUE(replace_file_atomically(target, "second"));
    EXPECT_EQ(read_file(target).value_or(""), "second");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    // One entry means the temporary file was renamed into place and no copy of it was left.
    EXPECT_EQ(entries, 1);
}

TEST(FileReplace, OwnerOnlyFilesAreNotReadableByOthers) {
    testing::TempDir dir;
    const auto target = dir / "secret";
    ASSERT_TRUE(replace_file_atomically(target, "x", true));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The 0777 mask drops the file-type bits, leaving only the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(FileReplace, FailuresCarryTheSystemText) {
    testing::TempDir dir;
    auto missing_folder = replace_file_atomically(dir / "no" / "file", "x");
    ASSERT_FALSE(missing_folder);
    EXPECT_EQ(missing_folder.error(), "No such file or directory (os error 2)");

    std::filesystem::create_directories(dir / "folder");
    auto onto_folder = replace_file_atomically(dir / "folder", "x");
    ASSERT_FALSE(onto_folder);
    // Renaming onto a folder and reading a folder both fail with the same system text.
    EXPECT_EQ(onto_folder.error(), "Is a directory (os error 21)");
    EXPECT_EQ(read_file(dir / "folder").error(), "Is a directory (os error 21)");
}

TEST(FileReplace, TemporaryNamesAreSixLettersOrDigits) {
    const std::regex form("[A-Za-z0-9]{6}");
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(std::regex_match(random_file_suffix(), form));
    }
}

}  // namespace
}  // namespace torlu::platform
