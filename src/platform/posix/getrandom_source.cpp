/*
 * Fills a buffer from getrandom, looping because a call may return fewer bytes than asked and
 * retrying on EINTR; an empty span succeeds at once.
 */
#include "platform/posix/getrandom_source.h"

#include <sys/random.h>

#include <cerrno>

#include "platform/os_error.h"

namespace torlu::platform {

std::expected<void, std::string> GetrandomSource::fill(std::span<unsigned char> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = ::getrandom(out.data() + done, out.size() - done, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(last_os_error_text());
        }
        done += static_cast<std::size_t>(got);
    }
    return {};
}

}  // namespace torlu::platform
