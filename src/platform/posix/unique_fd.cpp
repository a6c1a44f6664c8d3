/*
 * Implements the descriptor helpers. Writing loops until every byte is gone, reading loops until
 * end of file or the byte limit, and any call interrupted by a signal is retried.
 */
#include "platform/posix/unique_fd.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/os_error.h"

namespace torlu::platform {

std::expected<void, std::string> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(last_os_error_text());
        }
        // A short write leaves the rest in `bytes` for the next pass.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::expected<ReadOutcome, std::string> read_up_to(int fd, std::size_t limit) {
    ReadOutcome outcome;
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(last_os_error_text());
        }
        if (got == 0) {
            return outcome;
        }
        // The check comes before the append, so `bytes` never holds more than `limit`. For
        // example, with a limit of 10 and 8 bytes held, a read of 5 sets `over_limit` and keeps
        // only the 8.
        if (outcome.bytes.size() + static_cast<std::size_t>(got) > limit) {
            outcome.over_limit = true;
            return outcome;
        }
        outcome.bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

void sync_folder(const std::filesystem::path& folder) {
    // O_DIRECTORY refuses anything that is not a folder, and the result of fsync is ignored.
    UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) {
        ::fsync(fd.get());
    }
}

}  // namespace torlu::platform
