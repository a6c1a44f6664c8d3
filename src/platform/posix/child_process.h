#pragma once

#include <sys/types.h>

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

}  // namespace torlu::platform
