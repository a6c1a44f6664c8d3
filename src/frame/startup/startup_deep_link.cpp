#include "frame/startup/startup_deep_link.h"

#include <algorithm>

namespace torlu {

bool is_deep_link_argument(std::string_view argument) {
    const auto first = argument.find_first_not_of('"');
    if (first == std::string_view::npos) {
        return false;
    }
    const auto last = argument.find_last_not_of('"');
    return argument.substr(first, last - first + 1).starts_with(kDeepLinkScheme);
}

bool has_deep_link_argument(const std::vector<std::string>& arguments) {
    return std::ranges::any_of(
        arguments, [](const std::string& argument) { return is_deep_link_argument(argument); });
}

}  // namespace torlu
