/*
 * Makes a folder and any missing ancestors with mode 0700 and then confirms the path is a folder;
 * also creates an empty owner-only file unless something already has that name.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "platform/os_error.h"
#include "platform/posix/unique_fd.h"
#include "platform/private_folder.h"

namespace torlu::platform {

namespace fs = std::filesystem;

std::expected<void, std::string> create_private_folders(const fs::path& folder) {
    // The missing folders, nearest first; made from the top down so each gets 0700 as it is made
    // rather than the umask's mode for a moment.
    std::vector<fs::path> missing;
    // Walks up until some path exists: for a/b/c with only a present, missing holds a/b/c then
    // a/b.
    for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
        struct stat info {};
        if (::stat(at.c_str(), &info) == 0) {
            break;
        }
        missing.push_back(at);
        // A root that does not exist is its own parent, so the walk stops there instead of
        // looping.
        if (at == at.parent_path()) {
            break;
        }
    }
    for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
        // EEXIST is accepted since another process may make the folder meanwhile; the final stat
        // rejects a non-folder.
        if (::mkdir(at->c_str(), 0700) != 0 && errno != EEXIST) {
            return std::unexpected(last_os_error_text());
        }
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        return std::unexpected(last_os_error_text());
    }
    if (!S_ISDIR(info.st_mode)) {
        return std::unexpected(os_error_text(ENOTDIR));
    }
    return {};
}

std::expected<void, std::string> create_private_file_if_missing(const fs::path& path) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600));
    if (!fd && errno != EEXIST) {
        return std::unexpected(last_os_error_text());
    }
    return {};
}

}  // namespace torlu::platform
