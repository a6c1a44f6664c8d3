/*
 * Runs a scenario in a forked child and returns the text it writes back through a pipe, or a note
 * that no answer came in time. The parent reads until the pipe reaches its end or the deadline
 * passes. A verdict still empty at that point counts as a hang, so the child is killed before it
 * is reaped.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/posix/child_verdict.h"

namespace torlu::testing {

std::string verdict_of_child(const std::function<std::string()>& scenario,
                             std::chrono::seconds deadline) {
    using Clock = std::chrono::steady_clock;
    int pipe_ends[2];
    // O_CLOEXEC keeps both pipe ends out of any program started with exec.
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string verdict = scenario();
        (void)!::write(pipe_ends[1], verdict.data(), verdict.size());
        // _Exit skips the destructors and atexit handlers of the copied test process.
        std::_Exit(0);
    }
    ::close(pipe_ends[1]);
    std::string verdict;
    pollfd readable{pipe_ends[0], POLLIN, 0};
    const auto ends_at = Clock::now() + deadline;
    while (Clock::now() < ends_at) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(ends_at - Clock::now());
        // A poll that times out or is interrupted just loops, and the while test then ends the
        // wait once the deadline has passed.
        if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char chunk[256];
        const ssize_t got = ::read(pipe_ends[0], chunk, sizeof chunk);
        // End of stream: the child has exited, closing its write end.
        if (got <= 0) {
            break;
        }
        verdict.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(pipe_ends[0]);
    // An empty verdict also covers a child that exited without writing anything.
    if (verdict.empty()) {
        ::kill(child, SIGKILL);
        verdict = "still waiting after " + std::to_string(deadline.count()) + " s";
    }
    ::waitpid(child, nullptr, 0);
    return verdict;
}

}  // namespace torlu::testing
