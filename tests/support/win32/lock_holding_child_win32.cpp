#include <windows.h>
#include <gtest/gtest.h>

#include <thread>

#include "support/lock_holding_child.h"

namespace torlu::testing {

struct LockHoldingChild::Holder {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::thread release;
};

LockHoldingChild::LockHoldingChild(const std::filesystem::path& lock_path,
                                   std::chrono::milliseconds hold)
    : holder_(std::make_unique<Holder>()) {
    holder_->handle = CreateFileW(lock_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(holder_->handle, INVALID_HANDLE_VALUE) << "the second handle never took the lock";
    holder_->release = std::thread([handle = holder_->handle, hold] {
        std::this_thread::sleep_for(hold);
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    });
}

LockHoldingChild::~LockHoldingChild() {
    holder_->release.join();
}

}  // namespace torlu::testing
