#include <windows.h>

#include <chrono>
#include <thread>

#include "platform/file_lock.h"
#include "platform/os_error.h"
#include "platform/win32/file_io.h"
#include "platform/win32/unique_handle.h"

namespace torlu::platform {
namespace {

// The lock is the open handle itself: opened with share mode 0, no other open of the file, in
// this process or another, succeeds while it lives.
class ExclusiveHandleLock final : public FileLock {
  public:
    explicit ExclusiveHandleLock(UniqueHandle handle) : handle_(std::move(handle)) {}

  private:
    UniqueHandle handle_;
};

constexpr std::chrono::milliseconds kWaitStep{50};

// Not inherited by child processes: the security attributes say so.
UniqueHandle open_exclusively(const std::filesystem::path& path) {
    SECURITY_ATTRIBUTES not_inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    return UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, &not_inherited,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

std::expected<std::unique_ptr<FileLock>, LockError> try_lock_file(
    const std::filesystem::path& path) {
    UniqueHandle handle = open_exclusively(path);
    if (!handle) {
        const DWORD code = GetLastError();
        const LockFailure failure =
            is_sharing_conflict(code) ? LockFailure::Busy : LockFailure::Failed;
        return std::unexpected(LockError{failure, os_error_text(static_cast<int>(code))});
    }
    return std::make_unique<ExclusiveHandleLock>(std::move(handle));
}

std::expected<std::unique_ptr<FileLock>, std::string> lock_file(const std::filesystem::path& path) {
    for (;;) {
        auto lock = try_lock_file(path);
        if (lock) {
            return std::move(*lock);
        }
        if (lock.error().failure != LockFailure::Busy) {
            return std::unexpected(std::move(lock.error().text));
        }
        std::this_thread::sleep_for(kWaitStep);
    }
}

}  // namespace torlu::platform
