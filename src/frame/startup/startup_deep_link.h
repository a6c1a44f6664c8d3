#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torlu {

inline constexpr std::string_view kDeepLinkScheme = "orvane-torlu://";

// True when the argument, with every leading and trailing double quote removed, begins with the
// scheme prefix exactly (byte for byte, case-sensitive).
bool is_deep_link_argument(std::string_view argument);

// Whether any argument of the list (the program path included) is a deep link: one match is
// enough to hand the whole list to the deep-link task.
bool has_deep_link_argument(const std::vector<std::string>& arguments);

}  // namespace torlu
