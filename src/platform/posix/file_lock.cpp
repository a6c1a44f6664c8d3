/*
 * Takes an exclusive flock on a lock file, waiting as long as another holder keeps it, and ties
 * the lock to the FileLock that owns the descriptor. A move hands the descriptor over and leaves
 * -1 behind, so only one object closes it.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/os_error.h"

namespace torlu::platform {

std::expected<FileLock, std::string> FileLock::acquire(const std::filesystem::path& lock_path) {
    const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        return std::unexpected(last_os_error_text());
    }
    // EINTR restarts the blocking wait. On any other error the text is taken before close, which
    // may change errno.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            std::string error = last_os_error_text();
            ::close(fd);
            return std::unexpected(std::move(error));
        }
    }
    return FileLock(fd);
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing the last descriptor of the open file releases the lock
    }
}

}  // namespace torlu::platform
