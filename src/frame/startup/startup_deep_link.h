#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/context.h"
#include "records/user_settings.h"

namespace torlu {

inline constexpr std::string_view kDeepLinkScheme = "orvane-torlu://";

// The link an argument carries: the argument with every leading and trailing double quote
// removed, when that begins with the scheme prefix exactly (byte for byte, case-sensitive).
std::optional<std::string_view> deep_link_in(std::string_view argument);

// Whether any argument of the list (the program path included) is a deep link: one match is
// enough to hand the whole list to the deep-link task.
bool has_deep_link_argument(const std::vector<std::string>& arguments);

// Completes every sign-in callback among the arguments, one after the other, each failure logged,
// announced to the main window and passed over, and answers the settings of the last one that
// succeeded. `tag` ("startup" or "single_instance") says in deep-link.log where the list came from.
std::optional<UserSettings> scan_launch_args(Context& context,
                                             const std::vector<std::string>& arguments,
                                             std::string_view tag);

// The background task over a launch's arguments: the scan, then, when a callback succeeded, the
// policy's cloud sync brought in line with the account and the pages told. What goes wrong is
// written to the log and shown in the main window.
void run_deep_link_task(Context& context, const std::vector<std::string>& arguments,
                        std::string_view tag);

}  // namespace torlu
