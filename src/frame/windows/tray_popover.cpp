#include "frame/windows/tray_popover.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "frame/windows/window_commands.h"

namespace torlu {
namespace {

// Between the click and the popover's near edge, in logical pixels: clear of the tray's panel.
constexpr std::int64_t kClickGap = 48;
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
std::int64_t place(std::int64_t click, std::int64_t extent) {
    return std::max(click - extent, kScreenMargin);
}

std::int64_t physical(std::int64_t logical, double scale) {
    return std::llround(static_cast<double>(logical) * scale);
}

// How far the point is from the rectangle (0 inside), squared; in floating point, as a click
// far off every screen would overflow the square.
double squared_distance(const PixelRect& rect, std::int64_t x, std::int64_t y) {
    const auto dx =
        static_cast<double>(std::max({rect.x - x, std::int64_t{0}, x - (rect.x + rect.width - 1)}));
    const auto dy = static_cast<double>(
        std::max({rect.y - y, std::int64_t{0}, y - (rect.y + rect.height - 1)}));
    return dx * dx + dy * dy;
}

const ScreenArea& screen_nearest(std::span<const ScreenArea> screens, std::int64_t x,
                                 std::int64_t y) {
    return *std::ranges::min_element(screens, {}, [x, y](const ScreenArea& screen) {
        return squared_distance(screen.geometry, x, y);
    });
}

// Puts [start, start + extent) inside [low, low + span), its start edge first when it is
// longer, and no nearer to `low` than `margin_edge` as far as the span leaves room.
std::int64_t keep_inside(std::int64_t start, std::int64_t extent, std::int64_t low,
                         std::int64_t span, std::int64_t margin_edge) {
    const std::int64_t last = low + span - extent;
    const std::int64_t first = std::max(low, std::min(margin_edge, last));
    return std::max(first, std::min(start, last));
}

PopoverPosition place_on_screen(std::int64_t x, std::int64_t y, const ScreenArea& screen) {
    const double scale = screen.scale > 0 ? screen.scale : 1.0;
    const std::int64_t width = physical(kTrayPopoverSize.width, scale);
    const std::int64_t height = physical(kTrayPopoverSize.height, scale);
    const std::int64_t gap = physical(kClickGap, scale);
    const std::int64_t margin = physical(kScreenMargin, scale);
    const PixelRect& screen_rect = screen.geometry;
    const bool tray_below = 2 * (y - screen_rect.y) >= screen_rect.height;
    const std::int64_t top = tray_below ? y - gap - height : y + gap;
    const PixelRect& area = screen.available;
    return {keep_inside(x - width, width, area.x, area.width, screen_rect.x + margin),
            keep_inside(top, height, area.y, area.height, screen_rect.y + margin)};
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

PopoverPosition tray_popover_position(double click_x, double click_y,
                                      std::span<const ScreenArea> screens) {
    const std::int64_t x = to_screen_coordinate(click_x);
    const std::int64_t y = to_screen_coordinate(click_y);
    if (screens.empty()) {
        return {place(x, kTrayPopoverSize.width), place(y, kTrayPopoverSize.height + kClickGap)};
    }
    return place_on_screen(x, y, screen_nearest(screens, x, y));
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
    const PopoverPosition position =
        tray_popover_position(click_x, click_y, context.shell.screens());
    (void)popover->set_position(position.x, position.y);
    (void)popover->show();
    (void)popover->set_focus();
}

}  // namespace torlu
