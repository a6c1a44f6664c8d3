#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torlu {

inline constexpr std::string_view kTrayId = "torlu-tray";
inline constexpr std::string_view kTrayTooltip = "TORLU \u2014 Workspace Memory";
inline constexpr std::string_view kTrayStatusItemId = "tray_status";

struct TrayMenuItem {
    std::string id;
    std::string text;
    bool enabled = true;
    bool operator==(const TrayMenuItem&) const = default;
};

// The status line for a collector state, compared exactly: "paused" and "shield" have their own
// texts, every other value reads as watching.
std::string tray_status_text(std::string_view collector_state);

// The tray menu in display order: the disabled status line, then the four actions.
std::vector<TrayMenuItem> tray_menu_items(std::string_view collector_state);

}  // namespace torlu
