#include "frame/windows/window_commands.h"

#include "frame/windows/app_quit.h"
#include "records/json.h"

namespace torlu {

std::expected<void, std::string> window_close(Context& context, ShellWindow& calling) {
    if (calling.label() == kMainWindow) {
        quit_app(context);
        return {};
    }
    // Only a popover that was showing dismissed itself: one the tray icon just hid also loses the
    // focus, and that close must not swallow the next click on the icon. Nor can a popover that
    // has not had the focus since it was shown have lost it: the close is its page's word on the
    // icon's hiding, come after the icon showed it again, and this showing stays.
    if (calling.label() == kTrayPopoverWindow && calling.is_visible().value_or(false)) {
        if (!calling.had_focus_since_shown().value_or(true)) {
            return {};
        }
        if (auto dismissed = context.state.popover_dismissed_at.lock()) {
            **dismissed = context.clock.now_monotonic();
        }
    }
    return calling.hide();
}

std::expected<void, std::string> window_minimize(ShellWindow& calling) {
    return calling.minimize();
}

std::expected<bool, std::string> window_toggle_maximize(ShellWindow& calling) {
    auto maximized = calling.is_maximized();
    if (!maximized) {
        return std::unexpected(maximized.error());
    }
    if (*maximized) {
        if (auto restored = calling.unmaximize(); !restored) {
            return std::unexpected(restored.error());
        }
        return false;
    }
    if (auto grown = calling.maximize(); !grown) {
        return std::unexpected(grown.error());
    }
    return true;
}

void open_main_window(Context& context, const std::optional<std::string>& route) {
    if (ShellWindow* popover = context.shell.window(kTrayPopoverWindow)) {
        (void)popover->hide();
    }
    ShellWindow* main = context.shell.window(kMainWindow);
    if (main == nullptr) {
        return;
    }
    (void)main->show();
    (void)main->unminimize();
    (void)main->set_focus();
    if (route) {
        (void)context.shell.emit("torlu://navigate", Json(*route));
        (void)context.shell.emit("navigate-view", Json(*route));
    }
}

void open_spotlight_window(Context& context) {
    ShellWindow* spotlight = context.shell.window(kSpotlightWindow);
    if (spotlight == nullptr) {
        return;
    }
    (void)spotlight->center();
    (void)spotlight->show();
    (void)spotlight->set_focus();
    (void)context.shell.emit("torlu://focus-spotlight", Json(nullptr));
}

}  // namespace torlu
