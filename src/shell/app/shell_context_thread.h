#pragma once

#include <expected>
#include <string>

#include "shell/config/shell_context.h"

namespace torlu::shell {

// Builds the shell context from the embedded web assets on a thread of its own with an 8 MiB
// stack and waits for it. The error is the one-line message for standard error; the process
// then ends with code 101.
std::expected<ShellContext, std::string> build_shell_context_on_own_thread();

}  // namespace torlu::shell
