#include "frame/tray/tray_events.h"

#include <utility>

#include "frame/startup/tray_icons.h"
#include "frame/status/tray_action_refusal.h"
#include "frame/windows/app_quit.h"
#include "frame/windows/tray_popover.h"
#include "frame/windows/window_commands.h"
#include "privacy/collector_state.h"

namespace torlu {
namespace {

// The menu has nowhere to say why a tray action was refused: the main window does. Its steps are
// posted to the windows' thread rather than awaited, so the changes' thread never waits for the
// UI thread; once quit began there is no one left to tell.
void announce_refusal_later(Context& context, std::string reason) {
    context.shell.post_window_steps([&context, reason = std::move(reason)]() mutable {
        if (!context.state.shutting_down) {
            announce_tray_action_refusal(context, std::move(reason));
        }
    });
}

// The pause takes its turn among the changes at the click, in click order with the pages'
// changes, and the menu returns at once: neither the UI thread nor a worker of the pages' reads
// waits for it. The tray keeps its old state on a refusal.
void pause_for_an_hour(Context& context) {
    queue_in_turn(
        context.changes,
        [&context] {
            auto paused = privacy::set_capture_paused(context, 60, &tray_icon_png_for_state);
            if (!paused) {
                announce_refusal_later(context, std::move(paused.error()));
            }
        },
        [&context](std::string reason) { announce_refusal_later(context, std::move(reason)); });
}

}  // namespace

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
        quit_app(context);
    } else if (item_id == "tray_brief") {
        open_main_window(context, "brief");
    } else if (item_id == "tray_privacy") {
        open_main_window(context, "privacy");
    } else if (item_id == "tray_pause_1h") {
        pause_for_an_hour(context);
    }
}

}  // namespace torlu
