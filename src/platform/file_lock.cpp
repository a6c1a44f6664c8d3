#include "platform/file_lock.h"

#include <thread>

namespace torlu::platform {

std::expected<std::unique_ptr<FileLock>, LockError> lock_file_within(
    const std::filesystem::path& path, std::chrono::milliseconds wait,
    std::chrono::milliseconds retry_delay, const std::atomic<bool>* give_up) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        auto lock = try_lock_file(path);
        if (lock || lock.error().failure != LockFailure::Busy ||
            std::chrono::steady_clock::now() >= deadline || (give_up != nullptr && *give_up)) {
            return lock;
        }
        std::this_thread::sleep_for(retry_delay);
    }
}

}  // namespace torlu::platform
