/*
 * Starts programs with posix_spawnp and waits for them with waitpid. spawn_quietly builds the
 * null-terminated argument array the call needs and points the child's three standard streams at
 * /dev/null. Both waits give the raw wait status: one blocks until the child ends, the other looks
 * repeatedly until a deadline.
 */
#include "platform/posix/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/os_error.h"

extern char** environ;

namespace torlu::platform {

std::optional<pid_t> spawn_quietly(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return std::nullopt;
    }
    // The pointers borrow argv's strings, which outlive the spawn; the null pushed last ends the
    // array.
    std::vector<char*> raw;
    raw.reserve(argv.size() + 1);
    for (const std::string& argument : argv) {
        raw.push_back(const_cast<char*>(argument.c_str()));
    }
    raw.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return std::nullopt;
    }
    // These opens take place in the child before its program starts, so the parent's own
    // descriptors are not touched.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                         fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    }
    pid_t child = -1;
    // posix_spawnp answers with an error number rather than setting errno; that number is dropped
    // here and the caller gets nothing.
    const int started = posix_spawnp(&child, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return std::nullopt;
    }
    return child;
}

std::expected<int, std::string> wait_for_child(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return std::unexpected(last_os_error_text());
        }
    }
    return status;
}

std::expected<std::optional<int>, std::string> wait_for_child_within(
    pid_t pid, std::chrono::milliseconds limit) {
    // Short naps keep the answer close to the child's end without a signal handler, which would
    // be the whole process's.
    constexpr auto kNap = std::chrono::milliseconds(10);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        int status = 0;
        // WNOHANG answers 0 while the child still runs, and an EINTR only leads to another look.
        // The deadline is checked after the look, so a limit of 0 still gives one look.
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            return status;
        }
        if (ended < 0 && errno != EINTR) {
            return std::unexpected(last_os_error_text());
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kNap);
    }
}

}  // namespace torlu::platform
