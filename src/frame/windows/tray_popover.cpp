#include "frame/windows/tray_popover.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "frame/windows/window_commands.h"

namespace torlu {
namespace {

constexpr std::int64_t kPopoverWidth = 336;
constexpr std::int64_t kPopoverHeight = 440;
constexpr std::int64_t kScreenMargin = 24;
// A click on the tray icon takes the focus from the popover before the click arrives, and the
// popover hides itself at once: a click that soon after it is the one that meant to hide it.
constexpr auto kDismissalClickWindow = std::chrono::milliseconds(500);

// Truncates toward zero into the 32-bit range the shell positions windows in. A NaN (a shell
// that could not tell where the pointer is) counts as the screen's edge.
std::int64_t to_screen_coordinate(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(std::trunc(std::clamp(value, kLowest, kHighest)));
}

// The subtraction is done in 64 bits so a click near the lowest coordinate cannot wrap around
// to the far side of the screen.
std::int64_t place(double click, std::int64_t extent) {
    return std::max(to_screen_coordinate(click) - extent, kScreenMargin);
}

bool just_dismissed(Context& context) {
    auto dismissed = context.state.popover_dismissed_at.lock();
    if (!dismissed || !**dismissed) {
        return false;
    }
    const auto at = *std::exchange(**dismissed, std::nullopt);
    return context.clock.now_monotonic() - at < kDismissalClickWindow;
}

}  // namespace

PopoverPosition tray_popover_position(double click_x, double click_y) {
    return {place(click_x, kPopoverWidth), place(click_y, kPopoverHeight)};
}

void toggle_tray_popover(Context& context, double click_x, double click_y) {
    ShellWindow* popover = context.shell.window(kTrayPopoverWindow);
    if (popover == nullptr) {
        return;
    }
    // A visibility the shell cannot report is treated as hidden, so the click still shows it.
    if (auto visible = popover->is_visible(); visible && *visible) {
        (void)popover->hide();
        return;
    }
    if (just_dismissed(context)) {
        return;
    }
    const PopoverPosition position = tray_popover_position(click_x, click_y);
    (void)popover->set_position(position.x, position.y);
    (void)popover->show();
    (void)popover->set_focus();
}

}  // namespace torlu
