#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>

namespace torlu::testing {

// A second process that takes the credential lock, says so through a pipe, holds it for
// `hold` and exits. Only system calls run between fork and exit.
class LockHoldingChild {
  public:
    LockHoldingChild(const std::filesystem::path& lock_path, std::chrono::milliseconds hold) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
                ::_exit(1);
            }
            (void)::write(ready[1], "x", 1);
            const struct timespec pause {
                static_cast<time_t>(hold.count() / 1000),
                    static_cast<long>(hold.count() % 1000) * 1'000'000
            };
            ::nanosleep(&pause, nullptr);
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the child never took the lock";
        ::close(ready[0]);
    }
    ~LockHoldingChild() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

  private:
    pid_t pid_ = -1;
};

}  // namespace torlu::testing
