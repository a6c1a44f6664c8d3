/*
 * Polls the single-attempt try_lock_file until it succeeds, fails for a reason other than Busy,
 * give_up is set, or the deadline passes.
 */
#include "platform/file_lock.h"

#include <thread>

namespace torlu::platform {

std::expected<std::unique_ptr<FileLock>, LockError> lock_file_within(
    const std::filesystem::path& path, std::chrono::milliseconds wait,
    std::chrono::milliseconds retry_delay, const std::atomic<bool>* give_up) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        auto lock = try_lock_file(path);
        if (lock || lock.error().failure != LockFailure::Busy) {
            return lock;
        }
        if (give_up != nullptr && *give_up) {
            return std::unexpected(LockError{LockFailure::GivenUp, std::move(lock.error().text)});
        }
        // Checked only after an attempt, so a zero wait still tries once and returns that
        // attempt's Busy error.
        if (std::chrono::steady_clock::now() >= deadline) {
            return lock;
        }
        std::this_thread::sleep_for(retry_delay);
    }
}

}  // namespace torlu::platform
