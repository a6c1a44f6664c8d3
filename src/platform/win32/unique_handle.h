/*
 * Holds one kernel handle and closes it when the holder is destroyed or reset; moves transfer
 * ownership and copies are forbidden.
 */
#pragma once

#include <windows.h>

#include <utility>

namespace torlu::platform {

// Owns a kernel handle and closes it. Both null and INVALID_HANDLE_VALUE mean none.
class UniqueHandle {
  public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        // Swapping hands this object's old handle to other, whose destructor then closes it.
        std::swap(handle_, other.handle_);
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    HANDLE get() const { return handle_; }
    // Null and INVALID_HANDLE_VALUE both count as empty, so reset never passes either to
    // CloseHandle.
    explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE handle = nullptr) {
        if (*this) {
            CloseHandle(handle_);
        }
        handle_ = handle;
    }

  private:
    HANDLE handle_ = nullptr;
};

}  // namespace torlu::platform
