#include <windows.h>
#include <gtest/gtest.h>

#include "platform/file_lock.h"
#include "support/temp_dir.h"

namespace torlu::platform {
namespace {

HANDLE open_with_no_sharing(const std::filesystem::path& path) {
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The lock is an open handle with share mode 0: any second handle on the file, however it was
// opened, holds it as much as another lock does.
TEST(FileLockWin32, ASecondHandleWithNoSharingHoldsTheLock) {
    testing::TempDir dir;
    const auto path = dir / "auth-session.lock";
    const HANDLE other = open_with_no_sharing(path);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    auto busy = try_lock_file(path);
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error().failure, LockFailure::Busy);
    EXPECT_NE(busy.error().text.find("(os error 32)"), std::string::npos) << busy.error().text;
    CloseHandle(other);

    auto held = try_lock_file(path);
    ASSERT_TRUE(held) << held.error().text;
    EXPECT_EQ(open_with_no_sharing(path), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Not re-entrant: the same process is refused like any other.
    EXPECT_FALSE(try_lock_file(path));
    held->reset();
    EXPECT_TRUE(try_lock_file(path));
}

TEST(FileLockWin32, AFolderInThePlaceOfTheFileFailsWithoutWaiting) {
    testing::TempDir dir;
    std::filesystem::create_directories(dir / "auth-session.lock");
    auto failed = try_lock_file(dir / "auth-session.lock");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().failure, LockFailure::Failed);
    EXPECT_FALSE(lock_file(dir / "auth-session.lock"));
}

}  // namespace
}  // namespace torlu::platform
