/*
 * Fills a buffer from the system's preferred generator in pieces of at most 1 MiB, since each call
 * takes a ULONG count.
 */
#include "platform/win32/bcrypt_random_source.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

#include "platform/os_error.h"

namespace torlu::platform {

std::expected<void, std::string> BcryptRandomSource::fill(std::span<unsigned char> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // For example 3 MiB plus 5 bytes takes four calls, the last for 5 bytes.
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(out.size() - done, 1 << 20));
        const NTSTATUS status =
            BCryptGenRandom(nullptr, out.data() + done, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        // A negative NTSTATUS is an error; earlier chunks stay filled.
        if (status < 0) {
            return std::unexpected("BCryptGenRandom failed with status " + std::to_string(status));
        }
        done += chunk;
    }
    return {};
}

}  // namespace torlu::platform
