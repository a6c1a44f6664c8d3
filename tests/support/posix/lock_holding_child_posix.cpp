#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "support/lock_holding_child.h"

namespace torlu::testing {

namespace {

// Kept from every program another test starts meanwhile, so only this holder's child has it.
void close_on_exec(int fd) {
    EXPECT_NE(::fcntl(fd, F_SETFD, FD_CLOEXEC), -1);
}

// In the child: takes the lock, says so on `ready`, and holds it until a byte (or the end) comes
// on `release`, or `hold` has passed. Only system calls run between fork and exit.
[[noreturn]] void hold_in_child(const std::filesystem::path& lock_path, int ready, int release,
                                int timeout_ms) {
    const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
        ::_exit(1);
    }
    (void)::write(ready, "x", 1);
    struct pollfd wait_for_release {
        release, POLLIN, 0
    };
    while (::poll(&wait_for_release, 1, timeout_ms) < 0 && errno == EINTR) {
    }
    ::_exit(0);
}

}  // namespace

struct LockHoldingChild::Holder {
    Holder(const std::filesystem::path& lock_path, std::optional<std::chrono::milliseconds> hold);

    pid_t pid = -1;
    int release = -1;  // our end of the socket the child waits on
};

LockHoldingChild::Holder::Holder(const std::filesystem::path& lock_path,
                                 std::optional<std::chrono::milliseconds> hold) {
    int ready[2];
    int let_go[2];
    EXPECT_EQ(::pipe(ready), 0);
    // A socket, so that telling a child that has already let go raises no SIGPIPE.
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, let_go), 0);
    for (const int fd : {ready[0], ready[1], let_go[0], let_go[1]}) {
        close_on_exec(fd);
    }
    const int timeout_ms = hold ? static_cast<int>(hold->count()) : -1;  // -1: for ever
    pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        ::close(let_go[1]);
        hold_in_child(lock_path, ready[1], let_go[0], timeout_ms);
    }
    ::close(ready[1]);
    ::close(let_go[0]);
    release = let_go[1];
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the child never took the lock";
    ::close(ready[0]);
}

LockHoldingChild::LockHoldingChild(const std::filesystem::path& lock_path)
    : holder_(std::make_unique<Holder>(lock_path, std::nullopt)) {}

LockHoldingChild::LockHoldingChild(const std::filesystem::path& lock_path,
                                   std::chrono::milliseconds hold)
    : holder_(std::make_unique<Holder>(lock_path, hold)) {}

// A byte rather than only closing the socket: a child another holder forked meanwhile may share
// our end, and would keep the end of the stream from coming.
void LockHoldingChild::release() {
    if (holder_->pid < 0) {
        return;
    }
    (void)::send(holder_->release, "x", 1, MSG_NOSIGNAL);
    ::close(holder_->release);
    int status = 0;
    ::waitpid(holder_->pid, &status, 0);
    holder_->pid = -1;
}

LockHoldingChild::~LockHoldingChild() {
    release();
}

}  // namespace torlu::testing
