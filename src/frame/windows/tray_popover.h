#pragma once

#include <cstdint>
#include <span>

#include "context/context.h"

namespace torlu {

struct PopoverPosition {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const PopoverPosition&) const = default;
};

// The popover window's size in logical pixels.
struct LogicalSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};
inline constexpr LogicalSize kTrayPopoverSize{336, 392};

// Where the popover's top-left corner goes for a tray click at (x, y) physical pixels. Its right
// edge is at the click; it opens above a tray in the lower half of its screen and below one in
// the upper half, 48 logical pixels off the click, and stays inside the available area of the
// screen that holds the click (the nearest one when none does), its size taken at that screen's
// scale, and 24 logical pixels off that screen's left and top edges wherever the area leaves room
// for them. Without any screen known, it goes up and to the left of the click by its size and that
// gap, never closer than 24 pixels to the desktop's top-left corner.
PopoverPosition tray_popover_position(double click_x, double click_y,
                                      std::span<const ScreenArea> screens);

// Hides the popover when it is visible; otherwise places it beside the click, shows and focuses
// it, unless the popover hid itself on losing the focus to this very click (within half a
// second). Window failures are dropped.
void toggle_tray_popover(Context& context, double click_x, double click_y);

}  // namespace torlu
