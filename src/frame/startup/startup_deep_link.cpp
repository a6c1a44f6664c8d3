#include "frame/startup/startup_deep_link.h"

#include <algorithm>

#include "cloud/sign_in/sign_in_completion.h"
#include "cloud/sign_in/sync_mode.h"
#include "frame/startup/deep_link_log.h"
#include "frame/status/sign_in_failure.h"

namespace torlu {

std::optional<std::string_view> deep_link_in(std::string_view argument) {
    const auto first = argument.find_first_not_of('"');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const auto link = argument.substr(first, argument.find_last_not_of('"') - first + 1);
    if (!link.starts_with(kDeepLinkScheme)) {
        return std::nullopt;
    }
    return link;
}

bool has_deep_link_argument(const std::vector<std::string>& arguments) {
    return std::ranges::any_of(
        arguments, [](const std::string& argument) { return deep_link_in(argument).has_value(); });
}

std::optional<UserSettings> scan_launch_args(Context& context,
                                             const std::vector<std::string>& arguments,
                                             std::string_view tag) {
    const std::string prefix(tag);
    std::optional<UserSettings> kept;
    for (const std::string& argument : arguments) {
        const auto link = deep_link_in(argument);
        if (!link) {
            continue;
        }
        append_deep_link_log(context, prefix + ": received TORLU desktop callback");
        auto settings = cloud::accept_auth_callback(context, *link);
        if (!settings) {
            append_deep_link_log(context, prefix + ": cloud callback ERR: " + settings.error());
            announce_sign_in_failure(context, settings.error());
            continue;
        }
        append_deep_link_log(context,
                             prefix + ": cloud callback OK (mode=" + settings->syncMode + ")");
        kept = std::move(*settings);
    }
    append_deep_link_log(context,
                         prefix + ": scanned " + std::to_string(arguments.size()) + " arg(s)");
    return kept;
}

// The user is signed in by now; a policy step that failed (the collector busy with the file past
// the bound, a file that cannot be read or written) leaves cloud sync as it was, and the user must
// hear of it: the browser hands the link over while nobody looks at the app.
void run_deep_link_task(Context& context, const std::vector<std::string>& arguments,
                        std::string_view tag) {
    const auto settings = scan_launch_args(context, arguments, tag);
    if (!settings) {
        return;
    }
    if (auto applied = cloud::apply_sync_mode(context, *settings); !applied) {
        append_deep_link_log(context, std::string(tag) + ": sync mode ERR: " + applied.error());
        announce_sign_in_trouble(context, applied.error());
    }
}

}  // namespace torlu
