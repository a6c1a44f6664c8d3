#include <windows.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "support/lock_holding_child.h"

namespace torlu::testing {

namespace {

// A handle with share mode 0 cannot open while another is open. Where the lock is held already
// (by the code under test, say), the open is tried again until it is free, so the holder waits
// for it as a second process's `flock` does on POSIX.
HANDLE open_once_free(const std::filesystem::path& lock_path) {
    constexpr DWORD kRetryMilliseconds = 5;
    while (true) {
        const HANDLE handle = CreateFileW(lock_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) {
            return handle;
        }
        Sleep(kRetryMilliseconds);
    }
}

}  // namespace

struct LockHoldingChild::Holder {
    Holder(const std::filesystem::path& lock_path, std::optional<std::chrono::milliseconds> hold);

    HANDLE handle = INVALID_HANDLE_VALUE;
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::thread letting_go;  // closes the handle at release(), or once `hold` has passed
};

LockHoldingChild::Holder::Holder(const std::filesystem::path& lock_path,
                                 std::optional<std::chrono::milliseconds> hold) {
    handle = open_once_free(lock_path);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE) << "the second handle never took the lock";
    letting_go = std::thread([this, hold] {
        {
            std::unique_lock lock(mutex);
            const auto let_go = [this] { return released; };
            if (hold) {
                changed.wait_for(lock, *hold, let_go);
            } else {
                changed.wait(lock, let_go);
            }
        }
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    });
}

LockHoldingChild::LockHoldingChild(const std::filesystem::path& lock_path)
    : holder_(std::make_unique<Holder>(lock_path, std::nullopt)) {}

LockHoldingChild::LockHoldingChild(const std::filesystem::path& lock_path,
                                   std::chrono::milliseconds hold)
    : holder_(std::make_unique<Holder>(lock_path, hold)) {}

void LockHoldingChild::release() {
    if (!holder_->letting_go.joinable()) {
        return;
    }
    {
        std::lock_guard lock(holder_->mutex);
        holder_->released = true;
    }
    holder_->changed.notify_all();
    holder_->letting_go.join();
}

LockHoldingChild::~LockHoldingChild() {
    release();
}

}  // namespace torlu::testing
