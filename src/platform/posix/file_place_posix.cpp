/*
 * Creates temporary files and moves a finished file to a name only if nothing stands there yet.
 * place_file_if_absent first tries renameat2 with RENAME_NOREPLACE. Where the kernel or file
 * system lacks that, it links the new name and unlinks the old. Either way an existing target
 * gives Placement::taken and is left untouched, and a placement syncs the target's folder.
 */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_place.h"
#include "platform/file_replace.h"
#include "platform/os_error.h"
#include "platform/posix/unique_fd.h"

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

// The kernel or the file system has no rename that refuses to replace.
bool no_replace_unsupported(int code) {
    return code == EINVAL || code == ENOSYS || code == ENOTSUP || code == EOPNOTSUPP;
}

fs::path folder_of(const fs::path& path) {
    // A bare file name lies in the working folder, so the folder to sync is ".".
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

}  // namespace

std::expected<fs::path, std::string> create_private_temporary_file(const fs::path& folder) {
    const fs::path in = folder.empty() ? fs::path(".") : folder;
    // Up to 16 random names are tried. Only a name already taken (EEXIST) draws another; any other
    // error, or 16 clashes, reports the last errno. The descriptor closes as fd leaves scope, and
    // the empty file stays for the caller.
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path temporary = in / temporary_file_name();
        UniqueFd fd(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (fd) {
            return temporary;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return std::unexpected(last_os_error_text());
}

std::expected<Placement, std::string> place_file_if_absent(const fs::path& source,
                                                           const fs::path& target) {
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        sync_folder(folder_of(target));
        return Placement::placed;
    }
    if (errno == EEXIST) {
        return Placement::taken;
    }
    // Only a missing no-replace rename falls through to link; other rename errors are reported as
    // they are.
    if (!no_replace_unsupported(errno)) {
        return std::unexpected(last_os_error_text());
    }
    // A second name, which link() never gives over anything that stands there; the first goes
    // after.
    if (::link(source.c_str(), target.c_str()) != 0) {
        if (errno == EEXIST) {
            return Placement::taken;
        }
        return std::unexpected(last_os_error_text());
    }
    (void)::unlink(source.c_str());
    sync_folder(folder_of(target));
    return Placement::placed;
}

}  // namespace torlu::platform
