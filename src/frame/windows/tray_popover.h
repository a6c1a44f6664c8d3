#pragma once

#include <cstdint>

#include "context/context.h"

namespace torlu {

struct PopoverPosition {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const PopoverPosition&) const = default;
};

// Where the popover's top-left corner goes for a tray click at (x, y) physical pixels: up and to
// the left of the icon, never closer than 24 pixels to the screen's top-left corner.
PopoverPosition tray_popover_position(double click_x, double click_y);

// Hides the popover when it is visible; otherwise places it beside the click, shows and focuses
// it, unless the popover hid itself on losing the focus to this very click (within half a
// second). Window failures are dropped.
void toggle_tray_popover(Context& context, double click_x, double click_y);

}  // namespace torlu
