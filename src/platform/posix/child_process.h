#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace torlu::platform {

// Starts `argv` (looked up on PATH, no shell between) with input from and output to /dev/null,
// without waiting for it. Nothing when it could not be started.
std::optional<pid_t> spawn_quietly(const std::vector<std::string>& argv);

// Waits for the child `pid` to end and gives its wait status.
std::expected<int, std::string> wait_for_child(pid_t pid);

// Waits at most `limit` for the child `pid` to end and gives its wait status; nothing when it
// still runs (it is then still the caller's to reap).
std::expected<std::optional<int>, std::string> wait_for_child_within(
    pid_t pid, std::chrono::milliseconds limit);

}  // namespace torlu::platform
