/*
 * Writes and reads whole files on Windows. replace_file builds the new contents in a uniquely
 * named temporary file in the target's folder, flushes it, then renames it over the target,
 * retrying while readers hold the target. write_file_in_place overwrites a file under its existing
 * name. The read functions open with full sharing and go through read_up_to; read_regular_file
 * also refuses folders, devices and files over a size limit. Errors carry the OS error text;
 * ReplaceFailure also marks a refused rename, and FileReadError tells a missing file apart.
 */
#include <windows.h>

#include <chrono>
#include <new>
#include <thread>

#include "platform/file_replace.h"
#include "platform/memory_reserve.h"
#include "platform/os_error.h"
#include "platform/win32/file_io.h"
#include "platform/win32/unique_handle.h"

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

// A reader such as the collector opens the file without letting others delete or rename it, so a
// replace waits for it to close the file: up to 40 attempts, 50 ms apart.
constexpr int kMoveAttempts = 40;
// Attempt 40 returns without sleeping, so a held target is waited on for 39 pauses, about 1.95 s
// in all.
constexpr std::chrono::milliseconds kMoveRetryDelay{50};

bool is_read_only(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Moves `from` over `to` in one step, waiting out readers that hold `to` open.
DWORD move_over(const fs::path& from, const fs::path& to, DWORD flags) {
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), flags)) {
            return ERROR_SUCCESS;
        }
        const DWORD error = GetLastError();
        // Access denied on a target that is not read-only is taken as a reader still holding it;
        // on a read-only target it is final, since waiting would not change it.
        const bool held_by_reader =
            is_sharing_conflict(error) || (error == ERROR_ACCESS_DENIED && !is_read_only(to));
        if (!held_by_reader || attempt == kMoveAttempts) {
            return error;
        }
        std::this_thread::sleep_for(kMoveRetryDelay);
    }
}

}  // namespace

std::expected<void, ReplaceFailure> replace_file(const fs::path& target, std::string_view bytes,
                                                 bool) {
    // Owner-only needs nothing here: the data and credential folders lie in the user's profile,
    // whose access list new files inherit.
    const auto destination = write_destination(target);
    // When write_destination yields no path, the fixed ERROR_CANT_RESOLVE_FILENAME text is
    // reported; otherwise the temporary is made in the folder of the path it returns.
    if (!destination) {
        return std::unexpected(
            ReplaceFailure{os_error_text(static_cast<int>(ERROR_CANT_RESOLVE_FILENAME))});
    }
    const fs::path& real_target = *destination;
    const fs::path folder = real_target.has_parent_path() ? real_target.parent_path() : ".";
    fs::path temporary;
    UniqueHandle file;
    // CREATE_NEW fails on a name that exists, so a clash just draws a new name, up to 16 times;
    // any other failure ends the call, marked as a refused rename only when it is access denied.
    for (int attempt = 0; attempt < 16 && !file; ++attempt) {
        temporary = folder / temporary_file_name();
        file.reset(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file && GetLastError() != ERROR_FILE_EXISTS) {
            const DWORD code = GetLastError();
            return std::unexpected(
                ReplaceFailure{os_error_text(static_cast<int>(code)), code == ERROR_ACCESS_DENIED});
        }
    }
    if (!file) {
        return std::unexpected(ReplaceFailure{last_os_error_text()});
    }
    // The handle closes first because the temporary was opened with share mode 0, so DeleteFileW
    // would be refused while it is open; the flag is true only for a failed final rename.
    auto discard = [&](std::string text, bool only_rename_refused) {
        file.reset();
        DeleteFileW(temporary.c_str());
        return std::unexpected(ReplaceFailure{std::move(text), only_rename_refused});
    };
    if (auto written = write_all(file.get(), bytes); !written) {
        return discard(written.error(), false);
    }
    // Flushed before the rename, so the target name never points at contents still only in the
    // cache; MOVEFILE_WRITE_THROUGH makes the move itself return only once it is on disk.
    if (!FlushFileBuffers(file.get())) {
        return discard(last_os_error_text(), false);
    }
    // Closed before the move, since its share mode 0 would make the rename of the temporary fail.
    file.reset();
    const DWORD moved =
        move_over(temporary, real_target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (moved != ERROR_SUCCESS) {
        return discard(os_error_text(static_cast<int>(moved)), true);
    }
    return {};
}

std::expected<void, std::string> write_file_in_place(const fs::path& target,
                                                     std::string_view bytes) {
    // OPEN_ALWAYS creates a missing file; the handle starts at offset 0, so the write covers the
    // old contents from their start.
    UniqueHandle file(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return std::unexpected(last_os_error_text());
    }
    // Reserve the room first: a full disk then refuses the write before an old byte changes.
    LARGE_INTEGER size{};
    GetFileSizeEx(file.get(), &size);
    // Only a file that grows needs room reserved; a failure other than a full disk is passed over
    // and the write goes ahead.
    if (static_cast<std::uint64_t>(size.QuadPart) < bytes.size()) {
        FILE_ALLOCATION_INFO allocation{};
        allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(bytes.size());
        if (!SetFileInformationByHandle(file.get(), FileAllocationInfo, &allocation,
                                        sizeof allocation) &&
            GetLastError() == ERROR_DISK_FULL) {
            return std::unexpected(last_os_error_text());
        }
    }
    if (auto written = write_all(file.get(), bytes); !written) {
        return written;
    }
    // SetEndOfFile cuts at the write position: 100 old bytes overwritten by 60 new ones leave a
    // 60-byte file.
    if (!SetEndOfFile(file.get()) || !FlushFileBuffers(file.get())) {
        return std::unexpected(last_os_error_text());
    }
    return {};
}

std::expected<void, std::string> check_writable_if_present(const fs::path& path) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // A file that cannot be opened for writing is an error unless it, or a folder on its path, is
    // missing; the probe handle closes on return without writing anything.
    if (!file && !is_missing(GetLastError())) {
        return std::unexpected(last_os_error_text());
    }
    return {};
}

std::expected<std::string, std::string> read_file(const fs::path& path) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return std::unexpected(last_os_error_text());
    }
    // The limit is the largest for which one more 64 KiB chunk still fits in size_t, so it caps
    // nothing in practice and over_limit is not looked at.
    auto read = read_up_to(file.get(), static_cast<std::size_t>(-1) - 65536);
    if (!read) {
        return std::unexpected(read.error());
    }
    return std::move(read->bytes);
}

std::expected<std::string, FileReadError> read_regular_file(const fs::path& path,
                                                            std::size_t max_bytes) {
    // The attributes are read first to tell a missing file and a folder apart before opening;
    // GetFileType later refuses pipes and devices that open like files.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        const ReadFailure kind = is_missing(code) ? ReadFailure::Missing : ReadFailure::Failed;
        return std::unexpected(FileReadError{kind, os_error_text(static_cast<int>(code))});
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::unexpected(not_regular_file_error(path));
    }
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD code = GetLastError();
        const ReadFailure kind = is_missing(code) ? ReadFailure::Missing : ReadFailure::Failed;
        return std::unexpected(FileReadError{kind, os_error_text(static_cast<int>(code))});
    }
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        return std::unexpected(not_regular_file_error(path));
    }
    LARGE_INTEGER size{};
    // When the size cannot be read the check is skipped; read_up_to still stops once more than
    // max_bytes have arrived, which also covers a file that grew after this check.
    if (GetFileSizeEx(file.get(), &size) && static_cast<std::uint64_t>(size.QuadPart) > max_bytes) {
        return std::unexpected(too_large_file_error(path, max_bytes));
    }
    std::expected<ReadOutcome, std::string> read;
    // An allocation failure while the contents grow becomes a read error instead of an exception.
    try {
        read = read_up_to(file.get(), max_bytes);
    } catch (const std::bad_alloc&) {
        retake_memory_reserve();
        return std::unexpected(out_of_memory_read_error(path));
    }
    if (!read) {
        return std::unexpected(FileReadError{ReadFailure::Failed, read.error()});
    }
    if (read->over_limit) {
        return std::unexpected(too_large_file_error(path, max_bytes));
    }
    return std::move(read->bytes);
}

}  // namespace torlu::platform
