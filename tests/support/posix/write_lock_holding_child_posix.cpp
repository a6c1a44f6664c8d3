#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/write_lock_holding_child.h"

namespace torlu::testing {

// The child runs the probe at once, so nothing but system calls happens between fork and exec.
WriteLockHoldingChild::WriteLockHoldingChild(const std::filesystem::path& probe,
                                             const std::filesystem::path& database,
                                             std::chrono::milliseconds hold, DatabaseHold how) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    const std::string fd = std::to_string(ready[1]);
    const std::string milliseconds = std::to_string(hold.count());
    const char* mode = how == DatabaseHold::exclusive ? "exclusive" : nullptr;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(ready[0]);
        ::execl(probe.c_str(), probe.c_str(), database.c_str(), fd.c_str(), milliseconds.c_str(),
                mode, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the probe never took the write lock";
    ::close(ready[0]);
}

WriteLockHoldingChild::~WriteLockHoldingChild() {
    if (pid_ <= 0) {
        return;
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

void WriteLockHoldingChild::let_go() {
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace torlu::testing
