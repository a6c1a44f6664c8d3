#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace torlu::testing {

// What the headless shell records, in order, when the collector changes state: the tray's status
// line, icon and tooltip, then the two events the pages listen to.
inline std::vector<std::string> collector_change_log(std::string_view status, std::string_view icon,
                                                     std::string_view tooltip,
                                                     std::string_view state,
                                                     std::int64_t paused_until) {
    const std::string quoted_state = "\"" + std::string(state) + "\"";
    return {
        R"({"tray":"status","value":")" + std::string(status) + "\"}",
        R"({"tray":"icon","value":")" + std::string(icon) + "\"}",
        R"({"tray":"tooltip","value":")" + std::string(tooltip) + "\"}",
        R"({"event":"torlu://collector-state","payload":)" + quoted_state + "}",
        R"({"event":"torlu-state-changed","payload":{"pausedUntil":)" +
            std::to_string(paused_until) + ",\"state\":" + quoted_state + "}}",
    };
}

}  // namespace torlu::testing
