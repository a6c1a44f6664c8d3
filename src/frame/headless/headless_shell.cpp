#include "frame/headless/headless_shell.h"

#include <algorithm>

#include "frame/startup/tray_icons.h"
#include "frame/startup/tray_menu.h"
#include "frame/windows/window_commands.h"
#include "records/json.h"

namespace torlu::headless {
namespace {

// Built key by key into an ordered object, so a printed line always begins with the window label
// and then the operation.
OrderedJson window_entry(const std::string& label, const char* operation) {
    OrderedJson entry = OrderedJson::object();
    entry["window"] = label;
    entry["op"] = operation;
    return entry;
}

// In this file `part` is "icon", "tooltip" or "status".
OrderedJson tray_entry(const char* part, std::string_view value) {
    OrderedJson entry = OrderedJson::object();
    entry["tray"] = part;
    entry["value"] = std::string(value);
    return entry;
}

}  // namespace

// Only looks up failures set through fail() and logs nothing, so a state query such as is_visible
// leaves no entry.
std::expected<void, std::string> HeadlessWindow::query(const char* operation) const {
    if (const auto failure = failures_.find(operation); failure != failures_.end()) {
        return std::unexpected(failure->second);
    }
    return {};
}

ShellResult HeadlessWindow::change(const char* operation, OrderedJson extra) {
    OrderedJson entry = window_entry(label_, operation);
    // Extra fields come after window and op; set_position(3, -4) on main logs
    // {"window":"main","op":"set_position","x":3,"y":-4}.
    entry.update(extra);
    // Logged before the failure check, so an operation set to fail still shows in the log even
    // though it answers an error.
    log_.record(std::move(entry));
    return query(operation);
}

std::expected<bool, std::string> HeadlessWindow::is_visible() const {
    // A query set to fail returns its error text without reading the remembered flag.
    if (auto ok = query("is_visible"); !ok) {
        return std::unexpected(ok.error());
    }
    return visible_;
}

std::expected<bool, std::string> HeadlessWindow::is_maximized() const {
    if (auto ok = query("is_maximized"); !ok) {
        return std::unexpected(ok.error());
    }
    return maximized_;
}

ShellResult HeadlessWindow::show() {
    // The flag moves only on success, so after a failing show the window keeps its earlier
    // visibility.
    auto done = change("show");
    if (done) {
        visible_ = true;
    }
    return done;
}

ShellResult HeadlessWindow::hide() {
    auto done = change("hide");
    if (done) {
        visible_ = false;
        // Hiding also drops focus, and showing does not bring it back, so only set_focus sets it
        // again.
        focused_ = false;
    }
    return done;
}

ShellResult HeadlessWindow::minimize() {
    auto done = change("minimize");
    if (done) {
        // Minimized and maximized are separate flags, and neither operation clears the other.
        minimized_ = true;
    }
    return done;
}

ShellResult HeadlessWindow::unminimize() {
    auto done = change("unminimize");
    if (done) {
        minimized_ = false;
    }
    return done;
}

ShellResult HeadlessWindow::maximize() {
    auto done = change("maximize");
    if (done) {
        maximized_ = true;
    }
    return done;
}

ShellResult HeadlessWindow::unmaximize() {
    auto done = change("unmaximize");
    if (done) {
        maximized_ = false;
    }
    return done;
}

ShellResult HeadlessWindow::center() {
    auto done = change("center");
    if (done) {
        centered_ = true;
    }
    return done;
}

ShellResult HeadlessWindow::set_focus() {
    auto done = change("set_focus");
    if (done) {
        focused_ = true;
    }
    return done;
}

ShellResult HeadlessWindow::set_position(std::int64_t x, std::int64_t y) {
    // The position is stored only when the operation succeeds; centered_ is left as it was.
    auto done = change("set_position", OrderedJson{{"x", x}, {"y", y}});
    if (done) {
        position_ = std::pair(x, y);
    }
    return done;
}

ShellResult HeadlessTray::set_icon_png(std::span<const unsigned char> png) {
    // The icon is kept and logged by the name the namer gives, not by its bytes.
    icon_ = namer_(png);
    log_.record(tray_entry("icon", icon_));
    return {};
}

ShellResult HeadlessTray::set_tooltip(std::string_view text) {
    tooltip_ = std::string(text);
    log_.record(tray_entry("tooltip", tooltip_));
    return {};
}

void HeadlessTray::start_with(std::string icon, std::string tooltip) {
    // Does not log, so start-up values never show in the log.
    icon_ = std::move(icon);
    tooltip_ = std::move(tooltip);
}

ShellResult HeadlessMenuItem::set_text(std::string_view text) {
    text_ = std::string(text);
    // Logged under the "status" part.
    log_.record(tray_entry("status", text_));
    return {};
}

// The tray and the status item write to the same log as the windows.
HeadlessShell::HeadlessShell(OperationLog& log, IconNamer namer)
    : log_(log),
      tray_(std::make_unique<HeadlessTray>(log, namer)),
      status_item_(std::make_shared<HeadlessMenuItem>(log, std::string())) {
    // Windows are searched in this order; main starts visible, and spotlight and tray-popover
    // start hidden.
    windows_.push_back(std::make_unique<HeadlessWindow>(std::string(kMainWindow), true, log));
    windows_.push_back(std::make_unique<HeadlessWindow>(std::string(kSpotlightWindow), false, log));
    windows_.push_back(
        std::make_unique<HeadlessWindow>(std::string(kTrayPopoverWindow), false, log));
    // Gives the tray and status line their live-state values even when start_as is never called
    // again.
    start_as(CollectorState::live);
}

void HeadlessShell::start_as(CollectorState collector_state) {
    status_item_->start_with(tray_status_text(collector_state));
    // The tray may already be gone after remove_tray; the status text is still set.
    if (tray_) {
        tray_->start_with(tray_->name_of(tray_icon_png_for_state(collector_state)),
                          std::string(kTrayTooltip));
    }
}

ShellResult HeadlessShell::emit(std::string_view event, const Json& payload) {
    OrderedJson entry = OrderedJson::object();
    entry["event"] = std::string(event);
    // The payload is converted by writing it as compact text and parsing that text as ordered
    // JSON, so key order follows that text.
    entry["payload"] = OrderedJson::parse(to_compact_text(payload));
    log_.record(std::move(entry));
    return {};
}

ShellWindow* HeadlessShell::window(std::string_view label) {
    return find_window(label);
}

// Linear search that returns the first window whose label matches, or null once it has been
// removed.
HeadlessWindow* HeadlessShell::find_window(std::string_view label) {
    for (const auto& window : windows_) {
        if (window->label() == label) {
            return window.get();
        }
    }
    return nullptr;
}

void HeadlessShell::remove_window(std::string_view label) {
    // Removes every window with that label and destroys it, so any pointer earlier taken from
    // find_window or window() to it dangles.
    std::erase_if(windows_, [&](const auto& window) { return window->label() == label; });
}

TrayHandle* HeadlessShell::tray(std::string_view id) {
    // Only the one tray id answers, and it answers null after remove_tray.
    return id == kTrayId ? tray_.get() : nullptr;
}

void HeadlessShell::exit(int code) {
    // Only remembers and logs the code, so the process keeps running.
    exit_codes_.push_back(code);
    OrderedJson entry = OrderedJson::object();
    entry["exit"] = code;
    log_.record(std::move(entry));
}

}  // namespace torlu::headless
