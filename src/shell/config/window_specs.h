#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace torlu::shell {

struct Rgba {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t alpha;
};

struct WindowSize {
    int width;
    int height;
};

// One window of the application, as it is created at start. Sizes are logical pixels of the
// client area. None of the windows has a system frame.
struct WindowSpec {
    std::string_view label;  // the key by which native code and events address the window
    std::string_view url;    // page path relative to the page root, with its query
    std::string_view title;
    WindowSize size;
    std::optional<WindowSize> min_size;
    bool visible;
    bool transparent;  // the desktop shows where the page paints nothing
    bool always_on_top;
    bool skip_taskbar;
    bool resizable;
    bool center;
    std::optional<Rgba> background;
};

// `main`, `spotlight` and `tray-popover`, in creation order.
std::span<const WindowSpec> window_specs();

}  // namespace torlu::shell
