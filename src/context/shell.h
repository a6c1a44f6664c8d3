#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/json_fwd.h"

namespace torlu {

using ShellResult = std::expected<void, std::string>;

// The core's view of one desktop window, found by its label.
class ShellWindow {
  public:
    virtual ~ShellWindow() = default;
    virtual std::string label() const = 0;
    virtual std::expected<bool, std::string> is_visible() const = 0;
    virtual std::expected<bool, std::string> is_maximized() const = 0;
    virtual ShellResult show() = 0;
    virtual ShellResult hide() = 0;
    virtual ShellResult minimize() = 0;
    virtual ShellResult unminimize() = 0;
    virtual ShellResult maximize() = 0;
    virtual ShellResult unmaximize() = 0;
    virtual ShellResult center() = 0;
    virtual ShellResult set_focus() = 0;
    // Whether the window has had the keyboard focus since it was last shown, as its page had
    // heard when it made the call being answered. A shell that cannot tell answers yes.
    virtual std::expected<bool, std::string> had_focus_since_shown() const { return true; }
    // Outer position in physical pixels.
    virtual ShellResult set_position(std::int64_t x, std::int64_t y) = 0;
};

// A rectangle of the desktop in physical pixels.
struct PixelRect {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const PixelRect&) const = default;
};

// One screen of the desktop, in the physical pixels window positions are given in.
struct ScreenArea {
    PixelRect geometry;
    // What windows may cover: the screen without its panels (taskbar, tray, docks).
    PixelRect available;
    // Physical pixels per logical pixel.
    double scale = 1.0;
};

// A menu item whose text can change after the menu is built (the tray's status line).
class MenuItemHandle {
  public:
    virtual ~MenuItemHandle() = default;
    virtual ShellResult set_text(std::string_view text) = 0;
};

class TrayHandle {
  public:
    virtual ~TrayHandle() = default;
    virtual ShellResult set_icon_png(std::span<const unsigned char> png) = 0;
    virtual ShellResult set_tooltip(std::string_view text) = 0;
};

// Delivers named events with a JSON payload to every window, in emission order.
class EventSink {
  public:
    virtual ~EventSink() = default;
    virtual ShellResult emit(std::string_view event, const Json& payload) = 0;
};

// What the core asks of the desktop shell. Absent windows and trays are normal answers (null).
// Commands on worker threads call it too: a shell whose windows belong to one thread does their
// steps there, and delivers events and answers in the order they were made.
class Shell : public EventSink {
  public:
    virtual ShellWindow* window(std::string_view label) = 0;
    virtual TrayHandle* tray(std::string_view id) = 0;
    virtual void exit(int code) = 0;
    // Runs `steps` later on the thread the windows belong to, behind what is queued there, and
    // returns at once: a worker that brings a window forward this way waits for no one. Dropped
    // when the shell stops taking work first. A shell whose windows belong to no one thread runs
    // them at once.
    virtual void post_window_steps(std::function<void()> steps) { steps(); }
    // The screens of the desktop; none from a shell without a screen.
    virtual std::vector<ScreenArea> screens() const { return {}; }
};

}  // namespace torlu
