/*
 * Wraps ReadFile and WriteFile in loops that cope with partial transfers, and sorts Windows error
 * codes into sharing conflicts and missing paths; failures come back as the OS error text.
 */
#include "platform/win32/file_io.h"

#include <algorithm>

#include "platform/os_error.h"

namespace torlu::platform {

std::expected<void, std::string> write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        // Each WriteFile gets at most 1 MiB, and the view advances by what was actually written,
        // so a short write just loops; a 3 MiB view takes three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
            return std::unexpected(last_os_error_text());
        }
        bytes.remove_prefix(written);
    }
    return {};
}

std::expected<ReadOutcome, std::string> read_up_to(HANDLE file, std::size_t limit) {
    ReadOutcome outcome;
    char buffer[65536];
    // Keeps reading while no more than limit bytes are held, so a file of exactly limit bytes ends
    // on the zero-byte read and is accepted, while one byte more sets over_limit.
    while (outcome.bytes.size() <= limit) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            return std::unexpected(last_os_error_text());
        }
        if (got == 0) {
            return outcome;
        }
        outcome.bytes.append(buffer, got);
    }
    outcome.over_limit = true;
    return outcome;
}

bool is_sharing_conflict(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

bool is_missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace torlu::platform
