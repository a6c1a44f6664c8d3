#include "frame/startup/tray_menu.h"

namespace torlu {

std::string tray_status_text(CollectorState collector_state) {
    switch (collector_state) {
        case CollectorState::paused:
            return "TORLU: Paused";
        case CollectorState::shield:
            return "TORLU: Private Shield";
        case CollectorState::live:
            break;
    }
    return "TORLU: Watching Everything";
}

std::vector<TrayMenuItem> tray_menu_items(CollectorState collector_state) {
    return {
        {std::string(kTrayStatusItemId), tray_status_text(collector_state), false},
        {"tray_pause_1h", "Pause for 1 hour", true},
        {"tray_brief", "Open Morning Report", true},
        {"tray_privacy", "Privacy & Vault", true},
        {"tray_quit", "Quit TORLU", true},
    };
}

}  // namespace torlu
