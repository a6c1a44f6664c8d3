#include "frame/tray/tray_events.h"

#include <utility>

#include "frame/startup/tray_icons.h"
#include "frame/status/tray_action_refusal.h"
#include "frame/windows/tray_popover.h"
#include "frame/windows/window_commands.h"
#include "privacy/collector_state.h"

namespace torlu {

void tray_icon_click_handler(Context& context, const TrayIconEvent& event) {
    // The menu belongs to the right button (the shell opens it); a left release toggles the
    // popover, and presses, double clicks and hovering do nothing.
    const bool left_release = event.kind == TrayIconEvent::Kind::Click &&
                              event.button == TrayIconEvent::Button::Left &&
                              event.state == TrayIconEvent::ButtonState::Up;
    if (left_release) {
        toggle_tray_popover(context, event.x, event.y);
    }
}

void tray_menu_handler(Context& context, std::string_view item_id) {
    if (item_id == "tray_quit") {
        context.shell.exit(0);
    } else if (item_id == "tray_brief") {
        open_main_window(context, "brief");
    } else if (item_id == "tray_privacy") {
        open_main_window(context, "privacy");
    } else if (item_id == "tray_pause_1h") {
        // The pause takes its turn among the changes. The tray keeps its old state on a refusal;
        // the menu has nowhere to say why, so the main window does.
        std::expected<void, std::string> paused;
        if (auto ran = run_in_turn(context.changes,
                                   [&] {
                                       paused = privacy::set_capture_paused(
                                           context, 60, &tray_icon_png_for_state);
                                   });
            !ran) {
            paused = std::unexpected(std::move(ran.error()));
        }
        if (!paused) {
            announce_tray_action_refusal(context, std::move(paused.error()));
        }
    }
}

}  // namespace torlu
