#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace torlu::platform {

inline constexpr std::string_view kUrlHandlerDesktopFile = "orvane-torlu.desktop";

// The desktop entry that makes `executable` the handler of the URL scheme, its path escaped for
// the Exec key and quoted only when it holds a character the desktop-entry rules reserve. Nothing
// when the path holds control characters or is not UTF-8: such a path cannot be written into the
// entry without changing its meaning.
std::optional<std::string> url_handler_desktop_entry(const std::filesystem::path& executable);

// Where the user's own desktop entries live: the XDG data home's `applications` folder.
std::optional<std::filesystem::path> user_applications_dir(const Environment& env);

}  // namespace torlu::platform
