/*
 * Writes and reads files on POSIX with detailed failures. replace_file follows the write
 * destination of the target, writes a temporary file beside it with the old file's mode and owner
 * where there is one, syncs, and renames it over. Its ReplaceFailure flag tells a refused creation
 * or rename from failures in between. write_file_in_place reserves room, overwrites, truncates and
 * syncs the file at its own inode. check_writable_if_present and read_regular_file open without
 * blocking on FIFOs, and the latter caps the size and handles running out of memory.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <utility>

#include "platform/file_replace.h"
#include "platform/memory_reserve.h"
#include "platform/os_error.h"
#include "platform/posix/unique_fd.h"

namespace torlu::platform {
namespace {

// A folder that takes no new names refuses the temporary file before anything is written.
bool refuses_new_names(int code) {
    return code == EACCES || code == EPERM;
}

}  // namespace

std::expected<void, ReplaceFailure> replace_file(const std::filesystem::path& target,
                                                 std::string_view bytes, bool owner_only) {
    // When write_destination gives no path, the failure carries the text of ELOOP.
    const auto destination = write_destination(target);
    if (!destination) {
        return std::unexpected(ReplaceFailure{os_error_text(ELOOP)});
    }
    const std::filesystem::path& real_target = *destination;
    const std::filesystem::path folder =
        real_target.has_parent_path() ? real_target.parent_path() : ".";
    struct stat existing {};
    // Only an existing regular file lends its mode; no file or another kind takes 0600 or 0644 by
    // owner_only. The & 07777 keeps permission, setuid, setgid and sticky bits and drops the type
    // bits.
    const bool exists = ::stat(real_target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    const mode_t mode = exists ? existing.st_mode & 07777 : owner_only ? 0600 : 0644;
    std::filesystem::path temporary;
    int raw_fd = -1;
    for (int attempt = 0; attempt < 16 && raw_fd < 0; ++attempt) {
        temporary = folder / temporary_file_name();
        // open gets only the 0777 bits, which the umask narrows further; for an existing file,
        // fchmod below sets the full mode, special bits included.
        raw_fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
        if (raw_fd < 0 && errno != EEXIST) {
            const int code = errno;
            // EACCES or EPERM set the flag that the folder refuses new names; other errors leave
            // it false.
            return std::unexpected(ReplaceFailure{os_error_text(code), refuses_new_names(code)});
        }
    }
    // Reached only after 16 names were already taken, with errno still EEXIST.
    if (raw_fd < 0) {
        return std::unexpected(ReplaceFailure{last_os_error_text()});
    }
    UniqueFd fd(raw_fd);
    // Each failure after creation removes the temporary file. The flag is true only when the
    // rename itself failed.
    auto cleanup_on_error = [&](std::string error,
                                bool only_rename_refused) -> std::expected<void, ReplaceFailure> {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return std::unexpected(ReplaceFailure{std::move(error), only_rename_refused});
    };
    if (exists) {
        // The creation mode passed the umask; the old file's mode and owner are what it keeps.
        // An owner we may not give (another user's file, without privileges) stays ours.
        (void)::fchown(fd.get(), existing.st_uid, existing.st_gid);
        // fchmod restores the old mode after open's umask: an old file of 0640 under umask 077
        // comes out 0600 from open and is set back to 0640.
        if (::fchmod(fd.get(), mode) != 0) {
            return cleanup_on_error(last_os_error_text(), false);
        }
    }
    if (auto written = write_all(fd.get(), bytes); !written) {
        return cleanup_on_error(written.error(), false);
    }
    if (::fsync(fd.get()) != 0) {
        return cleanup_on_error(last_os_error_text(), false);
    }
    if (::close(fd.release()) != 0) {
        return cleanup_on_error(last_os_error_text(), false);
    }
    // The rename alone swaps in the new content. A failure here is flagged true, and the target
    // keeps its old bytes.
    if (::rename(temporary.c_str(), real_target.c_str()) != 0) {
        return cleanup_on_error(last_os_error_text(), true);
    }
    sync_folder(folder);
    return {};
}

std::expected<void, std::string> write_file_in_place(const std::filesystem::path& target,
                                                     std::string_view bytes) {
    // Only the policy writes in place, and a policy file it creates is its owner's alone.
    const int raw_fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (raw_fd < 0) {
        return std::unexpected(last_os_error_text());
    }
    UniqueFd fd(raw_fd);
    // Reserve the room first: a full disk then refuses the write before an old byte changes.
    if (!bytes.empty()) {
        // posix_fallocate returns an error number instead of setting errno. Only lack of room
        // (ENOSPC, EDQUOT, EFBIG) stops the write; other results, such as no support in the file
        // system, go on to write anyway.
        const int reserved = ::posix_fallocate(fd.get(), 0, static_cast<off_t>(bytes.size()));
        if (reserved == ENOSPC || reserved == EDQUOT || reserved == EFBIG) {
            return std::unexpected(os_error_text(reserved));
        }
    }
    if (auto written = write_all(fd.get(), bytes); !written) {
        return written;
    }
    // With no O_TRUNC at open, ftruncate cuts old bytes past the new end: a 100-byte file
    // rewritten with 40 bytes keeps 40.
    if (::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) {
        return std::unexpected(last_os_error_text());
    }
    if (::fsync(fd.get()) != 0) {
        return std::unexpected(last_os_error_text());
    }
    if (::close(fd.release()) != 0) {
        return std::unexpected(last_os_error_text());
    }
    return {};
}

std::expected<void, std::string> check_writable_if_present(const std::filesystem::path& path) {
    // Non-blocking, so a FIFO at the path cannot hold the check.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // A missing file counts as writable. Any other failure is reported, such as EACCES, or ENXIO
    // from a FIFO with no reader.
    if (fd < 0) {
        if (errno == ENOENT) {
            return {};
        }
        return std::unexpected(last_os_error_text());
    }
    ::close(fd);
    return {};
}

std::expected<std::string, std::string> read_file(const std::filesystem::path& path) {
    // Reads 64 KiB chunks until read returns 0, retrying EINTR, with no limit on size.
    const int raw_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (raw_fd < 0) {
        return std::unexpected(last_os_error_text());
    }
    UniqueFd fd(raw_fd);
    std::string content;
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(last_os_error_text());
        }
        if (got == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    return content;
}

std::expected<std::string, FileReadError> read_regular_file(const std::filesystem::path& path,
                                                            std::size_t max_bytes) {
    // Non-blocking, so a FIFO without a writer does not hold the open; nothing is read from one.
    const int raw_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (raw_fd < 0) {
        // ENOENT is reported as Missing; every other open failure is Failed.
        const ReadFailure kind = errno == ENOENT ? ReadFailure::Missing : ReadFailure::Failed;
        return std::unexpected(FileReadError{kind, last_os_error_text()});
    }
    UniqueFd fd(raw_fd);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return std::unexpected(FileReadError{ReadFailure::Failed, last_os_error_text()});
    }
    // Directories, devices and FIFOs are refused before any read.
    if (!S_ISREG(info.st_mode)) {
        return std::unexpected(not_regular_file_error(path));
    }
    // A first check on the reported size rejects an oversized file without reading it.
    if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
        return std::unexpected(too_large_file_error(path, max_bytes));
    }
    // The file may grow while it is read: stop one chunk past the cap to notice.
    try {
        std::string content;
        content.reserve(static_cast<std::size_t>(info.st_size));
        char buffer[65536];
        // The loop runs while the content holds at most max_bytes. With a cap of 10 and a file
        // grown to 70000 bytes, one read brings 65536 bytes and the loop ends with too_large. A
        // file of exactly max_bytes reads once more, gets 0, and is returned.
        while (content.size() <= max_bytes) {
            const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return std::unexpected(FileReadError{ReadFailure::Failed, last_os_error_text()});
            }
            if (got == 0) {
                return content;
            }
            content.append(buffer, static_cast<std::size_t>(got));
        }
    } catch (const std::bad_alloc&) {
        // retake_memory_reserve is called before the out-of-memory error is built.
        retake_memory_reserve();
        return std::unexpected(out_of_memory_read_error(path));
    }
    return std::unexpected(too_large_file_error(path, max_bytes));
}

}  // namespace torlu::platform
