#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/database_peer_child.h"

namespace torlu::testing {

// The child runs the probe at once, so nothing but system calls happens between fork and exec.
DatabasePeerChild::DatabasePeerChild(const std::filesystem::path& probe,
                                     const std::filesystem::path& database, const std::string& mode,
                                     std::chrono::milliseconds time) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    const std::string fd = std::to_string(ready[1]);
    const std::string milliseconds = std::to_string(time.count());
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(ready[0]);
        ::execl(probe.c_str(), probe.c_str(), database.c_str(), fd.c_str(), mode.c_str(),
                milliseconds.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the probe never began to " << mode;
    ::close(ready[0]);
}

bool DatabasePeerChild::wait() {
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        worked_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        pid_ = -1;
    }
    return worked_;
}

DatabasePeerChild::~DatabasePeerChild() {
    (void)wait();
}

}  // namespace torlu::testing
