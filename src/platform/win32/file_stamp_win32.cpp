/*
 * Builds a FileStamp from the handle information Windows keeps for an open file or folder: volume
 * serial, 64-bit file index, size and last write time; std::nullopt when the path cannot be opened
 * or queried.
 */
#include <windows.h>

#include "platform/file_stamp.h"
#include "platform/win32/unique_handle.h"

namespace torlu::platform {
namespace {

// Joins two 32-bit halves: high 1 and low 2 give 4294967298.
std::uint64_t joined(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

}  // namespace

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
    // Attributes only, shared every way: looking must never get in the way of the file's users.
    UniqueHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) {
        return std::nullopt;
    }
    // The last write time is the raw FILETIME count of 100 ns intervals, cast to a signed value.
    return FileStamp{
        .device = info.dwVolumeSerialNumber,
        .file = joined(info.nFileIndexHigh, info.nFileIndexLow),
        .size = joined(info.nFileSizeHigh, info.nFileSizeLow),
        .modified = static_cast<std::int64_t>(
            joined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)),
    };
}

}  // namespace torlu::platform
