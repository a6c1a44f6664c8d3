#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/file_replace.h"
#include "platform/private_file.h"
#include "support/temp_dir.h"
#include "support/win32/wine.h"

namespace torlu::platform {
namespace {

// A reader like the collector: the file open for reading, without letting others delete or
// rename it, until `hold` has passed.
class Reader {
  public:
    Reader(const std::filesystem::path& path, std::chrono::milliseconds hold)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
          release_([this, hold] {
              std::this_thread::sleep_for(hold);
              CloseHandle(handle_);
          }) {}
    ~Reader() { release_.join(); }
    bool holds() const { return handle_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE handle_;
    std::thread release_;
};

bool only_the_target_is_left(const std::filesystem::path& folder) {
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++entries;
    }
    return entries == 1;
}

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
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(write_private_file(target, "new"));
    EXPECT_EQ(read_private_file(target, 1024).value_or(""), "new");
}

}  // namespace
}  // namespace torlu::platform
