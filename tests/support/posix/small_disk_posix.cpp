/*
 * Runs a scenario in a forked child that mounts a fresh tmpfs of the given size over `folder` in a
 * mount namespace of its own, and answers the child's exit code. std::nullopt means the namespace
 * or mount could not be made, and -1 means the child did not exit normally. The mount lives only
 * in the child, so the parent's view of `folder` is unchanged.
 */
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/small_disk.h"

namespace torlu::testing {

std::optional<int> on_small_disk(const std::filesystem::path& folder, std::string_view size,
                                 const std::function<bool()>& scenario) {
    const pid_t child = ::fork();
    if (child == 0) {
        const bool isolated =
            ::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
        const std::string options = "size=" + std::string(size);
        // Making / private, recursively, first keeps the tmpfs mount from propagating to the
        // parent's mounts.
        if (!isolated || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            std::_Exit(77);
        }
        std::_Exit(scenario() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    // 77 is kept for setup failure, so a scenario exiting with 77 itself cannot be told apart from
    // it.
    if (WEXITSTATUS(status) == 77) {
        return std::nullopt;
    }
    return WEXITSTATUS(status);
}

void fill_disk(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string page(4096, 'x');
    // Writes 4 KiB pages until a write fails, as it does once the tmpfs is full.
    while (::write(fd, page.data(), page.size()) > 0) {
    }
    ::close(fd);
}

}  // namespace torlu::testing
