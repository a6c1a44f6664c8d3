/*
 * Appends bytes to a file with a single write. The file is created owner-only (0600) when missing,
 * and is opened close-on-exec. It is refused when its last component is a symbolic link.
 */
#include <fcntl.h>

#include <cerrno>

#include "platform/append_file.h"
#include "platform/os_error.h"
#include "platform/posix/unique_fd.h"

namespace torlu::platform {

std::expected<void, std::string> append_to_file(const std::filesystem::path& path,
                                                std::string_view bytes) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) {
        return std::unexpected(last_os_error_text());
    }
    // Nothing is written when a signal interrupts the call, so trying again appends it once.
    ssize_t written = 0;
    do {
        written = ::write(fd.get(), bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
        return std::unexpected(last_os_error_text());
    }
    // A short write is reported, not completed by further writes, so the file may then hold only
    // part of the bytes.
    if (static_cast<std::size_t>(written) != bytes.size()) {
        return std::unexpected("only " + std::to_string(written) + " of " +
                               std::to_string(bytes.size()) + " bytes were appended");
    }
    return {};
}

}  // namespace torlu::platform
