/*
 * Appends bytes to a file, creating it when missing, in a single write. It refuses to append
 * through a link or to a directory, and a partial write is reported as a failure.
 */
#include <windows.h>

#include "platform/append_file.h"
#include "platform/os_error.h"
#include "platform/win32/unique_handle.h"

namespace torlu::platform {

// FILE_APPEND_DATA alone makes every write land at the end of the file, as one piece, whoever
// else appends at the same time.
std::expected<void, std::string> append_to_file(const std::filesystem::path& path,
                                                std::string_view bytes) {
    // Opening the reparse point itself, rather than what it points to, lets the attribute check
    // below see and refuse a link. The share flags let other readers, writers and deleters keep
    // working.
    UniqueHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr));
    if (!file) {
        return std::unexpected(last_os_error_text());
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) {
        return std::unexpected(last_os_error_text());
    }
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        return std::unexpected(path.string() + " is not a file of its own");
    }
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        return std::unexpected(last_os_error_text());
    }
    // A short write is reported with both counts, for example "only 10 of 12 bytes were appended".
    if (written != bytes.size()) {
        return std::unexpected("only " + std::to_string(written) + " of " +
                               std::to_string(bytes.size()) + " bytes were appended");
    }
    return {};
}

}  // namespace torlu::platform
