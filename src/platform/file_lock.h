#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace torlu::platform {

// An exclusive advisory lock on a lock file, shared by every process that takes it on the same
// path (created when missing, never removed, never inherited by child programs). Released when
// the object goes.
class FileLock {
  public:
    // Waits until no other holder is left.
    static std::expected<FileLock, std::string> acquire(const std::filesystem::path& lock_path);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

  private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace torlu::platform
