#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "context/app_state.h"
#include "context/shell.h"
#include "frame/startup/tray_menu.h"

namespace torlu {

// What start-up hands to the set-up step.
struct SetupInputs {
    std::vector<std::string> arguments;  // the process arguments, program path first
    std::string collector_state;         // of the policy read at start-up
    std::span<const unsigned char> tray_icon_png;
    // Why the database could not be opened at start-up (its path included); empty when it could.
    std::string database_error{};
};

struct TraySpec {
    std::string_view id;
    std::string_view tooltip;
    std::span<const unsigned char> icon_png;
    std::vector<TrayMenuItem> items;  // in display order
};

// The desktop shell's side of building the tray. The menu opens on the right button only; the
// answer is the handle of the status item, shared by the menu and `AppState`.
class TrayBuilder {
  public:
    virtual ~TrayBuilder() = default;
    virtual std::expected<std::shared_ptr<MenuItemHandle>, std::string> build_tray(
        const TraySpec& tray_spec) = 0;
};

// Starts the background deep-link task over an argument list, tagged by where the list came
// from ("startup" or "single_instance"). Nobody waits for the task.
using DeepLinkLauncher =
    std::function<void(std::vector<std::string> arguments, std::string_view tag)>;

// The shell's one-time set-up hook, run on the UI thread once the windows exist: starts the
// start-up deep-link task when an argument is a deep link, builds the tray and keeps its status
// item in `AppState`. When the database could not be opened the tray's tooltip says so, since
// the pages then only look empty, and `AppState` keeps the reason until the database opens. An
// error means the tray could not be built; the caller stops the process.
std::expected<void, std::string> setup_app(AppState& state, const SetupInputs& inputs,
                                           TrayBuilder& trays,
                                           const DeepLinkLauncher& launch_deep_link);

}  // namespace torlu
