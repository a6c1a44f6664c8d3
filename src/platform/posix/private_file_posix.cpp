/*
 * Writes, reads and removes small owner-only files without following a symbolic link at the final
 * name. A write goes to a freshly made temporary beside the target with mode 0600, is synced and
 * closed, then renamed over the target, after which the folder is synced, so a reader sees either
 * the old file or the whole new one. A read accepts only a regular file within a byte limit.
 * Removal treats a missing file as already done.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_replace.h"
#include "platform/os_error.h"
#include "platform/posix/unique_fd.h"
#include "platform/private_file.h"

namespace torlu::platform {
namespace {

// Every open here carries both flags: no descriptor leaks into child processes, and a symbolic
// link as the final name makes the open fail.
constexpr int kNoFollow = O_CLOEXEC | O_NOFOLLOW;

std::unexpected<PrivateWriteError> write_failure(PrivateWriteStep step, std::string text) {
    return std::unexpected(PrivateWriteError{step, std::move(text)});
}

}  // namespace

std::expected<void, PrivateWriteError> write_private_file(const std::filesystem::path& target,
                                                          std::string_view bytes) {
    // A bare file name has no parent, so its temporary goes into the current folder and the rename
    // stays within one folder.
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::filesystem::path temporary;
    UniqueFd fd;
    // A name that exists already (even as a planted link) is never opened: O_EXCL draws again.
    for (int attempt = 0; attempt < 16 && !fd; ++attempt) {
        temporary = folder / temporary_file_name();
        fd.reset(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | kNoFollow, 0600));
        if (!fd && errno != EEXIST) {
            return write_failure(PrivateWriteStep::CreateTemporary, last_os_error_text());
        }
    }
    // All 16 drawn names existed, so errno still holds EEXIST from the last attempt.
    if (!fd) {
        return write_failure(PrivateWriteStep::CreateTemporary, last_os_error_text());
    }
    // Any failure after creation closes and unlinks the temporary; the target stays untouched
    // until the rename.
    auto discard = [&](PrivateWriteStep step, std::string text) {
        fd.reset();
        ::unlink(temporary.c_str());
        return write_failure(step, std::move(text));
    };
    // The umask may only take bits away; say it once more in case the file system added some.
    if (::fchmod(fd.get(), 0600) != 0) {
        return discard(PrivateWriteStep::Write, last_os_error_text());
    }
    if (auto written = write_all(fd.get(), bytes); !written) {
        return discard(PrivateWriteStep::Write, written.error());
    }
    if (::fsync(fd.get()) != 0) {
        return discard(PrivateWriteStep::Write, last_os_error_text());
    }
    // release hands the descriptor to close so it is not closed twice, and a close error, which
    // can report a deferred write failure, counts as a failed write.
    if (::close(fd.release()) != 0) {
        return discard(PrivateWriteStep::Write, last_os_error_text());
    }
    // rename replaces a link at the target itself; it never writes through it.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return discard(PrivateWriteStep::Replace, last_os_error_text());
    }
    sync_folder(folder);
    return {};
}

std::expected<std::string, PrivateReadError> read_private_file(const std::filesystem::path& path,
                                                               std::size_t max_bytes) {
    auto failure = [](PrivateReadFailure kind, std::string text) {
        return std::unexpected(PrivateReadError{kind, std::move(text)});
    };
    // O_NONBLOCK: a FIFO planted in the folder must not hang the open.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | kNoFollow));
    if (!fd) {
        if (errno == ENOENT) {
            return failure(PrivateReadFailure::Missing, last_os_error_text());
        }
        return failure(PrivateReadFailure::Unreadable, last_os_error_text());
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return failure(PrivateReadFailure::Unreadable, last_os_error_text());
    }
    if (!S_ISREG(info.st_mode)) {
        return failure(PrivateReadFailure::Unreadable, "not a regular file");
    }
    // The size from fstat is checked first; read_up_to still watches the limit because the file
    // may grow between the two.
    if (static_cast<std::uint64_t>(info.st_size) > max_bytes) {
        return failure(PrivateReadFailure::TooLarge, "file larger than the limit");
    }
    auto read = read_up_to(fd.get(), max_bytes);
    if (!read) {
        return failure(PrivateReadFailure::Unreadable, read.error());
    }
    if (read->over_limit) {
        return failure(PrivateReadFailure::TooLarge, "file larger than the limit");
    }
    return std::move(read->bytes);
}

std::expected<void, std::string> remove_file_if_present(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return std::unexpected(last_os_error_text());
    }
    return {};
}

}  // namespace torlu::platform
