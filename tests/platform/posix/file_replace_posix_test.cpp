/*
 * POSIX tests of the file-replacing helpers. Atomic replacement keeps an existing file's mode and
 * writes through a symlink to the real file. replace_file marks its error when only the final
 * rename was refused. write_file_in_place cuts the file to the new length. read_regular_file
 * refuses anything that is not a regular file, or is above a byte cap, and gives a ReadFailure
 * kind and a text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <regex>

#include "platform/file_replace.h"
#include "platform/os_error.h"
#include "support/posix/file_mode.h"
#include "support/temp_dir.h"

namespace torlu::platform {
namespace {

TEST(FileReplace, ReplacesWholeAndLeavesNoTemporaryBehind) {
    testing::TempDir dir;
    const auto target = dir / "file.json";
    ASSERT_TRUE(replace_file_atomically(target, "first, and longer"));
    ASSERT_TRUE(replace_file_atomically(target, "second"));
    EXPECT_EQ(read_file(target).value_or(""), "second");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(FileReplace, OwnerOnlyFilesAreNotReadableByOthers) {
    testing::TempDir dir;
    const auto target = dir / "secret";
    ASSERT_TRUE(replace_file_atomically(target, "x", true));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

using testing::mode_of;

// An existing file's mode is kept even when owner_only is asked for: 0644 stays 0644 in the last
// case.
TEST(FileReplace, AnExistingFileKeepsItsModeAndALinkKeepsLeadingToIt) {
    struct Case {
        mode_t mode;
        bool owner_only;
        mode_t expected;
    };
    const Case cases[] = {
        {0600, false, 0600},
        {0640, false, 0640},
        {0755, false, 0755},
        {0644, true, 0644},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        std::filesystem::create_directories(dir / "real");
        const auto file = dir / "real" / "file.json";
        ASSERT_TRUE(replace_file_atomically(file, "old"));
        // The mode is set after the first write, so the replace has an existing mode to keep.
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        // A relative link from another folder, as a user would make one.
        std::filesystem::create_directories(dir / "links");
        // The relative link is resolved from the links folder, reaching ../real/file.json.
        std::filesystem::create_symlink("../real/file.json", dir / "links" / "file.json");

        ASSERT_TRUE(replace_file_atomically(dir / "links" / "file.json", "new", c.owner_only));
        // The link itself must survive rather than be replaced by a regular file.
        EXPECT_TRUE(std::filesystem::is_symlink(dir / "links" / "file.json"));
        EXPECT_EQ(read_file(file).value_or(""), "new");
        EXPECT_EQ(mode_of(file), c.expected) << std::oct << c.mode;
        // The temporary file went beside the target, and nothing is left of it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "links"), {}), 1);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "real"), {}), 1);
    }
}

TEST(FileReplace, OnlyARefusedRenameIsReportedAsSuch) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir / "folder" / "inside");
    auto onto_folder = replace_file(dir / "folder", "x");
    ASSERT_FALSE(onto_folder);
    // The temporary file could be written, and only renaming it onto the folder failed.
    EXPECT_TRUE(onto_folder.error().only_rename_refused);

    auto missing_folder = replace_file(dir / "no" / "file", "x");
    ASSERT_FALSE(missing_folder);
    // With no parent folder, the failure comes before any rename, so the flag stays false.
    EXPECT_FALSE(missing_folder.error().only_rename_refused);
}

TEST(FileReplace, WritingInPlaceKeepsTheFileAndCutsItToTheNewLength) {
    testing::TempDir dir;
    const auto target = dir / "file";
    ASSERT_TRUE(write_file_in_place(target, "a long first text"));
    // The shorter text must leave no tail of the longer one.
    ASSERT_TRUE(write_file_in_place(target, "short"));
    EXPECT_EQ(read_file(target).value_or(""), "short");
    ASSERT_TRUE(write_file_in_place(target, ""));
    // value_or("?") tells a failed read apart from the empty file expected here.
    EXPECT_EQ(read_file(target).value_or("?"), "");
}

TEST(ReadRegularFile, RefusesWhatIsNotARegularFileOrTooLarge) {
    testing::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_TRUE(replace_file_atomically(dir / "ten", "0123456789"));
    // The relative link "ten" resolves beside it, and it is followed to the regular file.
    std::filesystem::create_symlink("ten", dir / "link");
    struct Case {
        std::filesystem::path path;
        std::size_t cap;
        std::optional<ReadFailure> failure;  // none: reads "0123456789"
    };
    // The cap is inclusive: ten bytes pass a cap of 10, and a cap of 9 gives TooLarge.
    const Case cases[] = {
        {dir / "ten", 10, std::nullopt},
        {dir / "link", 10, std::nullopt},
        {dir / "ten", 9, ReadFailure::TooLarge},
        {dir / "fifo", 10, ReadFailure::NotRegular},  // never waits for a writer
        {"/dev/zero", 10, ReadFailure::NotRegular},
        {dir.path(), 10, ReadFailure::NotRegular},
        {dir / "missing", 10, ReadFailure::Missing},
    };
    for (const auto& c : cases) {
        auto read = read_regular_file(c.path, c.cap);
        if (!c.failure) {
            EXPECT_EQ(read.value_or("<failed>"), "0123456789") << c.path;
            continue;
        }
        ASSERT_FALSE(read) << c.path;
        EXPECT_EQ(read.error().kind, *c.failure) << c.path << ": " << read.error().text;
    }
    // The TooLarge text names the path and the cap in bytes.
    EXPECT_EQ(read_regular_file(dir / "ten", 9).error().text,
              (dir / "ten").string() + " is larger than 9 bytes");
}

TEST(FileReplace, FailuresCarryTheSystemText) {
    testing::TempDir dir;
    auto missing_folder = replace_file_atomically(dir / "no" / "file", "x");
    ASSERT_FALSE(missing_folder);
    EXPECT_EQ(missing_folder.error(), "No such file or directory (os error 2)");

    std::filesystem::create_directories(dir / "folder");
    auto onto_folder = replace_file_atomically(dir / "folder", "x");
    ASSERT_FALSE(onto_folder);
    EXPECT_EQ(onto_folder.error(), "Is a directory (os error 21)");
    // Reading a folder fails with the same system text as renaming onto it.
    EXPECT_EQ(read_file(dir / "folder").error(), "Is a directory (os error 21)");
}

TEST(FileReplace, TemporaryNamesAreSixLettersOrDigits) {
    const std::regex form("[A-Za-z0-9]{6}");
    for (int i = 0; i < 20; ++i) {
        // Each of twenty draws must be exactly six ASCII letters or digits.
        EXPECT_TRUE(std::regex_match(random_file_suffix(), form));
    }
}

}  // namespace
}  // namespace torlu::platform
