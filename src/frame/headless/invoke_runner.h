#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "platform/environment.h"

namespace torlu::headless {

// `torlu-invoke NAME ['JSON-ARGS'] [--window LABEL] [--now UNIX-SECONDS] [--open-fails]`
struct InvokeRequest {
    std::string name;
    std::string args_text = "{}";
    std::string window = "main";
    std::optional<std::int64_t> now;  // pins the clock of every body
    bool open_fails = false;          // the opener records each target and answers a failure
};

// Besides the command names, two names drive the tray as the shell would:
// `tray-click` {"x", "y"[, "button", "state", "kind"]} and `tray-menu` {"id"}.
inline constexpr std::string_view kTrayClickName = "tray-click";
inline constexpr std::string_view kTrayMenuName = "tray-menu";

inline constexpr int kExitAnswered = 0;
inline constexpr int kExitRejected = 1;
inline constexpr int kExitUsage = 2;

std::expected<InvokeRequest, std::string> parse_invoke_request(std::span<const std::string> args);

// Runs one command against the environment's database and data folder with a headless shell.
// The answer goes to `out` as JSON (exit 0) or the error text as a JSON string (exit 1); every
// event, window operation, tray change, opener call and clipboard write goes to `log_out` in
// order, one JSON object per line.
int run_invoke(const InvokeRequest& request, const platform::Environment& env, std::ostream& out,
               std::ostream& log_out);

}  // namespace torlu::headless
