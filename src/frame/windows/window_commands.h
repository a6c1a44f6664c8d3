#pragma once

#include <expected>
#include <optional>
#include <string>

#include "context/context.h"

namespace torlu {

inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kSpotlightWindow = "spotlight";
inline constexpr std::string_view kTrayPopoverWindow = "tray-popover";

// `main` ends the application with code 0; any other window only hides, so the tray or the
// spotlight command can bring it back. The popover's own hiding is timed for the tray icon (see
// `toggle_tray_popover`).
std::expected<void, std::string> window_close(Context& context, ShellWindow& calling);

std::expected<void, std::string> window_minimize(ShellWindow& calling);

// Answers the new maximized state.
std::expected<bool, std::string> window_toggle_maximize(ShellWindow& calling);

// Hides the popover, brings `main` to the front and tells the pages the route, when one is
// given. Window and event failures are dropped: this never fails.
void open_main_window(Context& context, const std::optional<std::string>& route);

// Centres, shows and focuses `spotlight` and tells its page to focus the search field.
void open_spotlight_window(Context& context);

}  // namespace torlu
