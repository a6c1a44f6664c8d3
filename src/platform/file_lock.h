#pragma once

#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace torlu::platform {

// An exclusive lock on a file, shared by every thread and process that locks the same file and
// held until the handle is dropped. It belongs to the open file, not to the process, so a second
// attempt from the same process is refused like one from another process. Child processes never
// inherit it.
class FileLock {
  public:
    virtual ~FileLock() = default;
};

// `GivenUp`: a wait for another holder ended because the program quits (`lock_file_within`).
enum class LockFailure { Busy, Failed, GivenUp };

struct LockError {
    LockFailure failure;
    std::string text;  // the OS error
};

// One attempt, without waiting: `Busy` when another holder has the lock, `Failed` for anything
// else (a folder in the file's place, no access). The file is created empty (owner-only) when
// missing and its content is never touched.
std::expected<std::unique_ptr<FileLock>, LockError> try_lock_file(
    const std::filesystem::path& path);

// Tries again every `retry_delay` while another holder has the lock, for at most `wait` (a zero
// wait tries once); still held then: `Busy`. For a caller that must answer in a bounded time
// whoever holds the lock. Once `give_up` reads true (the program quits), a lock still held ends
// the wait at once: `GivenUp`.
std::expected<std::unique_ptr<FileLock>, LockError> lock_file_within(
    const std::filesystem::path& path, std::chrono::milliseconds wait,
    std::chrono::milliseconds retry_delay = std::chrono::milliseconds(20),
    const std::atomic<bool>* give_up = nullptr);

// Waits until no other holder is left; the error is the OS text.
std::expected<std::unique_ptr<FileLock>, std::string> lock_file(const std::filesystem::path& path);

}  // namespace torlu::platform
