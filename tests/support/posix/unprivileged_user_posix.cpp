#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/posix/unprivileged_user.h"

namespace torlu::testing {
namespace {

// Whether every thread of this process but the calling one is asleep.
bool other_threads_asleep() {
    const std::string self = std::to_string(::gettid());
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == self) {
            continue;
        }
        std::string stat;
        std::getline(std::ifstream(task.path() / "stat"), stat);
        const std::size_t name_end = stat.rfind(')');
        if (name_end == std::string::npos || name_end + 2 >= stat.size() ||
            stat[name_end + 2] != 'S') {
            return false;
        }
    }
    return true;
}

// A forked child has only the thread that forked. Where another thread (a fake service's
// worker that has just started, say) held a lock of the allocator at that moment, the child's
// first allocation waits for it forever: AddressSanitizer's allocator takes no care of forks.
// So the fork waits, a little, for the other threads to be asleep.
void wait_for_other_threads_to_sleep() {
    for (int attempt = 0; attempt < 200 && !other_threads_asleep(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

int as_unprivileged_user(const std::filesystem::path& tree, const std::function<bool()>& check) {
    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
            EXPECT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
        }
        EXPECT_EQ(::chown(tree.c_str(), kNobody, kNobody), 0);
    }
    wait_for_other_threads_to_sleep();
    const pid_t child = ::fork();
    if (child == 0) {
        if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            std::_Exit(2);
        }
        std::_Exit(check() ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace torlu::testing
