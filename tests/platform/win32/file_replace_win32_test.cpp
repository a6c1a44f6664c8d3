/*
 * Exercises file replacement and private-file writes on Windows. replace_file must wait for a
 * reader that holds the target open, or give up and leave the old content whole. Atomic and
 * in-place writes must work for non-ASCII folder and file names, and failures must say whether
 * only the final rename was refused. Tests end by checking that the folder holds only the target,
 * so no temporary file is left behind.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/file_replace.h"
#include "platform/path_text.h"
#include "platform/private_file.h"
#include "support/temp_dir.h"
#include "support/win32/wine.h"

namespace torlu::platform {
namespace {

// A reader like the collector: the file open for reading, without letting others delete or
// rename it, until `hold` has passed.
class Reader {
  public:
    // handle_ is declared before release_, so the file is opened before the thread starts and the
    // thread closes that handle. Sharing read and write but not delete makes a rename over the
    // file fail while it is open.
    Reader(const std::filesystem::path& path, std::chrono::milliseconds hold)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
          release_([this, hold] {
              std::this_thread::sleep_for(hold);
              CloseHandle(handle_);
          }) {}
    // Joining here keeps the reader's scope open until the handle is closed, so code after the
    // block sees the file released.
    ~Reader() { release_.join(); }
    bool holds() const { return handle_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE handle_;
    std::thread release_;
};

namespace fs = std::filesystem;

// True when the folder has exactly one entry, meaning the target and nothing else.
bool only_the_target_is_left(const std::filesystem::path& folder) {
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++entries;
    }
    return entries == 1;
}

// The reader lets go after 300 ms. replace_file must keep trying long enough to succeed afterwards
// instead of failing at the first refused rename.
TEST(FileReplaceWin32, WaitsForAReaderThatHoldsTheTargetOpen) {
    testing::TempDir dir;
    const auto target = dir / "collector-policy.json";
    ASSERT_TRUE(replace_file_atomically(target, "old"));
    {
        Reader reader(target, std::chrono::milliseconds(300));
        ASSERT_TRUE(reader.holds());
        auto replaced = replace_file(target, "new");
        ASSERT_TRUE(replaced) << replaced.error().text;
    }
    EXPECT_EQ(read_file(target).value_or(""), "new");
    EXPECT_TRUE(only_the_target_is_left(dir.path()));
}

// A reader holding on for 4 seconds outlasts replace_file's waiting. It fails with
// only_rename_refused set and an os error number in the text, and the target still reads "old".
TEST(FileReplaceWin32, AReaderThatNeverLetsGoKeepsTheOldFileWhole) {
    testing::TempDir dir;
    const auto target = dir / "collector-policy.json";
    ASSERT_TRUE(replace_file_atomically(target, "old"));
    {
        Reader reader(target, std::chrono::seconds(4));
        ASSERT_TRUE(reader.holds());
        auto refused = replace_file(target, "new");
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.error().only_rename_refused);
        EXPECT_NE(refused.error().text.find("(os error "), std::string::npos);
        EXPECT_EQ(read_file(target).value_or(""), "old");
    }
    // Checked after the reader has closed its handle: any temporary file written for the refused
    // replace must not remain.
    EXPECT_TRUE(only_the_target_is_left(dir.path()));
}

// The credential files are replaced in one move too; a read-only target refuses it.
TEST(PrivateFileWin32, AReadOnlyTargetRefusesTheReplaceAndStaysAsItWas) {
    if (testing::running_under_wine()) {
        GTEST_SKIP() << "Wine's MoveFileExW replaces a read-only file, which Windows refuses";
    }
    testing::TempDir dir;
    const auto target = dir / "auth-session.dpapi";
    ASSERT_TRUE(write_private_file(target, "old"));
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    auto refused = write_private_file(target, "new");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().step, PrivateWriteStep::Replace);
    EXPECT_EQ(read_private_file(target, 1024).value_or(""), "old");
    EXPECT_TRUE(only_the_target_is_left(dir.path()));
    // Clearing the attribute lets the same write succeed, which shows the refusal came from the
    // read-only flag alone.
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(write_private_file(target, "new"));
    EXPECT_EQ(read_private_file(target, 1024).value_or(""), "new");
}

// Names users give their folders and files (Latin, CJK, astral-plane letters), each target in a
// folder of that name; the first stands for the names the application gives its own files.
const char* const kTargetNames[] = {"collector-policy.json", "café/Überblick.json",
                                    "日本/設定 2024.json", "𝄞 Noten/🎵.json"};

// Creates the target's parent folders. For a plain name the parent is the temporary folder itself.
fs::path named_target(const testing::TempDir& dir, const char* name) {
    const fs::path target = dir / path_from_utf8(name);
    fs::create_directories(target.parent_path());
    return target;
}

TEST(FileReplaceWin32, EveryNameIsReplacedWholeWrittenInPlaceAndRead) {
    for (const char* name : kTargetNames) {
        testing::TempDir dir;
        const fs::path target = named_target(dir, name);
        ASSERT_TRUE(replace_file_atomically(target, "first, and longer")) << name;
        // The shorter second content must fully replace the longer first, with no tail of the old
        // bytes left.
        ASSERT_TRUE(replace_file_atomically(target, "second")) << name;
        EXPECT_EQ(read_file(target).value_or(""), "second") << name;
        EXPECT_TRUE(only_the_target_is_left(target.parent_path())) << name;
        EXPECT_TRUE(check_writable_if_present(target)) << name;

        ASSERT_TRUE(write_file_in_place(target, "0123456789")) << name;
        // A limit equal to the file's 10 bytes is accepted; only a size above the limit is
        // refused.
        EXPECT_EQ(read_regular_file(target, 10).value_or(""), "0123456789") << name;
        // The refusal names the file in UTF-8, like every text the pages show.
        EXPECT_EQ(read_regular_file(target, 9).error().text,
                  path_to_utf8(target) + " is larger than 9 bytes")
            << name;
        // Writing empty content in place must truncate the file. The "?" default tells a failed
        // read apart from an empty file.
        ASSERT_TRUE(write_file_in_place(target, "")) << name;
        EXPECT_EQ(read_file(target).value_or("?"), "") << name;
    }
}

// Replacing a folder fails only at the rename, while a missing parent folder fails at another step
// with os error 3, path not found.
TEST(FileReplaceWin32, RefusalsTellARefusedRenameFromAMissingFolder) {
    testing::TempDir dir;
    fs::create_directories(dir / "folder" / "inside");
    auto onto_folder = replace_file(dir / "folder", "x");
    ASSERT_FALSE(onto_folder);
    EXPECT_TRUE(onto_folder.error().only_rename_refused);
    EXPECT_TRUE(only_the_target_is_left(dir.path()));
    EXPECT_EQ(read_regular_file(dir / "folder", 10).error().kind, ReadFailure::NotRegular);

    const fs::path nowhere = dir / path_from_utf8("日本") / "file";
    auto missing_folder = replace_file(nowhere, "x");
    ASSERT_FALSE(missing_folder);
    EXPECT_FALSE(missing_folder.error().only_rename_refused);
    EXPECT_NE(missing_folder.error().text.find("(os error 3)"), std::string::npos)
        << missing_folder.error().text;
    EXPECT_EQ(read_regular_file(nowhere, 10).error().kind, ReadFailure::Missing);
    // replace_file must not create missing parent folders.
    EXPECT_FALSE(fs::exists(dir / path_from_utf8("日本")));
}

// Private files keep embedded NUL bytes because the length is given explicitly. Removal succeeds
// whether or not the file exists, and a removed file reads as Missing.
TEST(PrivateFileWin32, EveryNameIsReplacedWholeReadAndRemoved) {
    for (const char* name : kTargetNames) {
        testing::TempDir dir;
        const fs::path target = named_target(dir, name);
        ASSERT_TRUE(write_private_file(target, "first and longer")) << name;
        ASSERT_TRUE(write_private_file(target, std::string("sec\0ond", 7))) << name;
        EXPECT_EQ(read_private_file(target, 1024).value_or(""), std::string("sec\0ond", 7)) << name;
        EXPECT_TRUE(only_the_target_is_left(target.parent_path())) << name;
        // A limit of 6, below the 7 bytes written, gives TooLarge.
        EXPECT_EQ(read_private_file(target, 6).error().failure, PrivateReadFailure::TooLarge)
            << name;

        EXPECT_TRUE(remove_file_if_present(target)) << name;
        EXPECT_FALSE(fs::exists(target)) << name;
        EXPECT_TRUE(remove_file_if_present(target)) << name;
        EXPECT_EQ(read_private_file(target, 1024).error().failure, PrivateReadFailure::Missing)
            << name;
    }
}

}  // namespace
}  // namespace torlu::platform
