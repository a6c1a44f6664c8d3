#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

namespace torlu::platform {

inline constexpr std::string_view kUrlScheme = "orvane-torlu";

// Starts a program with exactly these arguments (no shell between), without input or visible
// output, and waits for it to end. Whether it started and how it ended are not reported.
using RunProgram = std::function<void(const std::vector<std::string>& argv)>;
void run_program_quietly(const std::vector<std::string>& argv);

// The program's own executable, or nothing when the system cannot tell.
std::optional<std::filesystem::path> current_executable_path();

// Registers the URL scheme for the current user, so the desktop hands deep links to
// `executable`. Runs on every start and ignores every failure: without the registration only
// deep links stop reaching the program.
void register_url_scheme(const Environment& env, const std::filesystem::path& executable,
                         const RunProgram& run = run_program_quietly);

}  // namespace torlu::platform
