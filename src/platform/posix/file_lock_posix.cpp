/*
 * Tries, without waiting, for an exclusive flock on a file it creates owner-only if absent, and
 * returns it as a FileLock whose descriptor keeps the lock until destroyed.
 */
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/file_lock.h"
#include "platform/os_error.h"
#include "platform/posix/unique_fd.h"

namespace torlu::platform {
namespace {

class FlockedFile final : public FileLock {
  public:
    explicit FlockedFile(UniqueFd fd) : fd_(std::move(fd)) {}

  private:
    // Closing the descriptor releases the lock.
    UniqueFd fd_;
};

}  // namespace

std::expected<std::unique_ptr<FileLock>, LockError> try_lock_file(
    const std::filesystem::path& path) {
    // O_NOFOLLOW makes a symbolic link at the path fail the open instead of locking its target.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) {
        return std::unexpected(LockError{LockFailure::Failed, last_os_error_text()});
    }
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        // EWOULDBLOCK means another descriptor holds the lock, and it is reported as Busy apart
        // from real failures.
        const LockFailure failure = errno == EWOULDBLOCK ? LockFailure::Busy : LockFailure::Failed;
        return std::unexpected(LockError{failure, last_os_error_text()});
    }
    return std::make_unique<FlockedFile>(std::move(fd));
}

}  // namespace torlu::platform
