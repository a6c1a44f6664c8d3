#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context/shell.h"
#include "frame/headless/operation_log.h"
#include "records/collector_state.h"
#include "records/json.h"

namespace torlu::headless {

// A window that only remembers its state. Every change is recorded as {"window", "op"};
// `fail` makes one operation answer an error instead (for the error paths of the commands).
class HeadlessWindow final : public ShellWindow {
  public:
    HeadlessWindow(std::string label, bool visible, OperationLog& log)
        : label_(std::move(label)), visible_(visible), log_(log) {}

    std::string label() const override { return label_; }
    std::expected<bool, std::string> is_visible() const override;
    std::expected<bool, std::string> is_maximized() const override;
    ShellResult show() override;
    ShellResult hide() override;
    ShellResult minimize() override;
    ShellResult unminimize() override;
    ShellResult maximize() override;
    ShellResult unmaximize() override;
    ShellResult center() override;
    ShellResult set_focus() override;
    ShellResult set_position(std::int64_t x, std::int64_t y) override;

    // Operation names as recorded: "is_visible", "show", "set_position", ...
    void fail(const std::string& operation, std::string error) {
        failures_[operation] = std::move(error);
    }

    bool visible() const { return visible_; }
    bool maximized() const { return maximized_; }
    bool minimized() const { return minimized_; }
    bool focused() const { return focused_; }
    bool centered() const { return centered_; }
    std::optional<std::pair<std::int64_t, std::int64_t>> position() const { return position_; }
    void set_visible(bool visible) { visible_ = visible; }
    void set_maximized(bool maximized) { maximized_ = maximized; }

  private:
    // Records a change; the failure text when the operation is set to fail.
    ShellResult change(const char* operation, OrderedJson extra = OrderedJson::object());
    std::expected<void, std::string> query(const char* operation) const;

    std::string label_;
    bool visible_;
    bool maximized_ = false;
    bool minimized_ = false;
    bool focused_ = false;
    bool centered_ = false;
    std::optional<std::pair<std::int64_t, std::int64_t>> position_;
    std::map<std::string, std::string> failures_;
    OperationLog& log_;
};

// Names the icon it is given ("live", "paused", "shield") for the record.
using IconNamer = std::string (*)(std::span<const unsigned char> png);

class HeadlessTray final : public TrayHandle {
  public:
    HeadlessTray(OperationLog& log, IconNamer namer) : log_(log), namer_(namer) {}
    ShellResult set_icon_png(std::span<const unsigned char> png) override;
    ShellResult set_tooltip(std::string_view text) override;

    // Start-up values, not recorded.
    void start_with(std::string icon, std::string tooltip);
    std::string name_of(std::span<const unsigned char> png) const { return namer_(png); }
    const std::string& icon() const { return icon_; }
    const std::string& tooltip() const { return tooltip_; }

  private:
    OperationLog& log_;
    IconNamer namer_;
    std::string icon_;
    std::string tooltip_;
};

// The tray menu's status line, recorded as {"tray": "status"}.
class HeadlessMenuItem final : public MenuItemHandle {
  public:
    HeadlessMenuItem(OperationLog& log, std::string text) : log_(log), text_(std::move(text)) {}
    ShellResult set_text(std::string_view text) override;
    const std::string& text() const { return text_; }
    // Start-up value, not recorded.
    void start_with(std::string text) { text_ = std::move(text); }

  private:
    OperationLog& log_;
    std::string text_;
};

// The shell as it stands after start-up, without a screen: `main` visible, `spotlight` and
// `tray-popover` hidden, the tray `torlu-tray` with its status item. Events and exit requests
// are recorded with everything else.
class HeadlessShell final : public Shell {
  public:
    HeadlessShell(OperationLog& log, IconNamer namer);

    // The tray as the set-up step builds it for the collector state read at start-up: status
    // text, icon and the start-up tooltip. Not recorded.
    void start_as(CollectorState collector_state);

    ShellResult emit(std::string_view event, const Json& payload) override;
    ShellWindow* window(std::string_view label) override;
    TrayHandle* tray(std::string_view id) override;
    void exit(int code) override;
    std::vector<ScreenArea> screens() const override { return screens_; }

    // None until given: the shell then has no screen.
    void set_screens(std::vector<ScreenArea> screens) { screens_ = std::move(screens); }
    HeadlessWindow* find_window(std::string_view label);
    void remove_window(std::string_view label);
    void remove_tray() { tray_.reset(); }
    HeadlessTray* headless_tray() { return tray_.get(); }
    // The status item the set-up step stores in AppState.
    const std::shared_ptr<HeadlessMenuItem>& status_item() const { return status_item_; }
    const std::vector<int>& exit_codes() const { return exit_codes_; }

  private:
    OperationLog& log_;
    std::vector<std::unique_ptr<HeadlessWindow>> windows_;
    std::unique_ptr<HeadlessTray> tray_;
    std::shared_ptr<HeadlessMenuItem> status_item_;
    std::vector<int> exit_codes_;
    std::vector<ScreenArea> screens_;
};

}  // namespace torlu::headless
