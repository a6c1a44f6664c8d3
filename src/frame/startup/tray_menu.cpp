#include "frame/startup/tray_menu.h"

namespace torlu {

std::string tray_status_text(std::string_view collector_state) {
    if (collector_state == "paused") {
        return "TORLU: Paused";
    }
    if (collector_state == "shield") {
        return "TORLU: Private Shield";
    }
    return "TORLU: Watching Everything";
}

std::vector<TrayMenuItem> tray_menu_items(std::string_view collector_state) {
    return {
        {std::string(kTrayStatusItemId), tray_status_text(collector_state), false},
        {"tray_pause_1h", "Pause for 1 hour", true},
        {"tray_brief", "Open Morning Report", true},
        {"tray_privacy", "Privacy & Vault", true},
        {"tray_quit", "Quit TORLU", true},
    };
}

}  // namespace torlu
