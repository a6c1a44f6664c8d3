/*
 * Writes and reads files through a temporary-then-rename path and a bounded read.
 * write_private_file creates a uniquely named temporary with the temporary attribute, writes and
 * flushes it, then renames it over the target once, without waiting out readers. read_private_file
 * opens the path itself without following links, and refuses anything but a plain disk file within
 * the size limit. Errors name the step or kind that failed.
 */
#include <windows.h>

#include "platform/file_replace.h"
#include "platform/os_error.h"
#include "platform/private_file.h"
#include "platform/win32/file_io.h"
#include "platform/win32/unique_handle.h"

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

// Pairs a step with its OS text as the error each failing path of write_private_file returns.
std::unexpected<PrivateWriteError> write_failure(PrivateWriteStep step, std::string text) {
    return std::unexpected(PrivateWriteError{step, std::move(text)});
}

}  // namespace

// The temporary file carries the temporary attribute until it is moved over the target. The
// files inherit the access list of their folder, which lies in the user's profile.
std::expected<void, PrivateWriteError> write_private_file(const fs::path& target,
                                                          std::string_view bytes) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::path temporary;
    UniqueHandle file;
    // Up to 16 fresh names are tried; only a name clash draws another, and any other error ends
    // the write at the CreateTemporary step.
    for (int attempt = 0; attempt < 16 && !file; ++attempt) {
        temporary = folder / temporary_file_name();
        file.reset(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY, nullptr));
        if (!file && GetLastError() != ERROR_FILE_EXISTS) {
            return write_failure(PrivateWriteStep::CreateTemporary, last_os_error_text());
        }
    }
    if (!file) {
        return write_failure(PrivateWriteStep::CreateTemporary, last_os_error_text());
    }
    // The handle closes before DeleteFileW, which would be refused on a file still open with share
    // mode 0.
    auto discard = [&](PrivateWriteStep step, std::string text) {
        file.reset();
        DeleteFileW(temporary.c_str());
        return write_failure(step, std::move(text));
    };
    if (auto written = write_all(file.get(), bytes); !written) {
        return discard(PrivateWriteStep::Write, written.error());
    }
    if (!FlushFileBuffers(file.get())) {
        return discard(PrivateWriteStep::Write, last_os_error_text());
    }
    file.reset();
    // The temporary attribute is cleared before the rename, since the moved file keeps its
    // attributes and the target would otherwise carry it.
    if (!SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL)) {
        return discard(PrivateWriteStep::Replace, last_os_error_text());
    }
    // MoveFileExW replaces a link at the target itself; it never writes through it.
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        // The error text is taken first, because SetFileAttributesW would replace the thread's
        // last error.
        std::string text = last_os_error_text();
        SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_TEMPORARY);
        return discard(PrivateWriteStep::Replace, std::move(text));
    }
    return {};
}

std::expected<std::string, PrivateReadError> read_private_file(const fs::path& path,
                                                               std::size_t max_bytes) {
    auto failure = [](PrivateReadFailure kind, std::string text) {
        return std::unexpected(PrivateReadError{kind, std::move(text)});
    };
    // The link itself is opened, not what it leads to, and then refused.
    UniqueHandle file(CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // Without FILE_SHARE_WRITE the open fails while another handle has the file open for writing,
    // and none can open it for writing until this one closes; such a failure counts as Unreadable.
    if (!file) {
        const DWORD code = GetLastError();
        return failure(
            is_missing(code) ? PrivateReadFailure::Missing : PrivateReadFailure::Unreadable,
            os_error_text(static_cast<int>(code)));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) {
        return failure(PrivateReadFailure::Unreadable, last_os_error_text());
    }
    // A link opened as itself shows FILE_ATTRIBUTE_REPARSE_POINT, so links, folders and anything
    // that is not a disk file are refused.
    constexpr DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    if ((info.dwFileAttributes & kNotPlain) != 0 || GetFileType(file.get()) != FILE_TYPE_DISK) {
        return failure(PrivateReadFailure::Unreadable, "not a regular file");
    }
    const std::uint64_t size =
        (std::uint64_t{info.nFileSizeHigh} << 32) | std::uint64_t{info.nFileSizeLow};
    // The size from the handle is checked first, so an oversized file is refused before any read;
    // read_up_to still stops a file that grows during the read.
    if (size > max_bytes) {
        return failure(PrivateReadFailure::TooLarge, "file larger than the limit");
    }
    auto read = read_up_to(file.get(), max_bytes);
    if (!read) {
        return failure(PrivateReadFailure::Unreadable, read.error());
    }
    if (read->over_limit) {
        return failure(PrivateReadFailure::TooLarge, "file larger than the limit");
    }
    return std::move(read->bytes);
}

// A file that is already gone counts as removed, so calling this twice succeeds.
std::expected<void, std::string> remove_file_if_present(const fs::path& path) {
    if (!DeleteFileW(path.c_str()) && !is_missing(GetLastError())) {
        return std::unexpected(last_os_error_text());
    }
    return {};
}

}  // namespace torlu::platform
