/*
 * Checks calls of shell commands against a fixed map of grants, and builds that map for the
 * application's pages.
 */
#include "shell/config/permissions.h"

#include <algorithm>

namespace torlu::shell {

std::expected<void, std::string> PermissionTable::check(std::string_view command,
                                                        std::string_view window_label,
                                                        bool from_local_page) const {
    // An unlisted command fails before any window or origin test.
    const auto found = allowed_.find(command);
    if (found == allowed_.end()) {
        return std::unexpected(std::string(command) + " not allowed");
    }
    const auto grants_window = [&](const PermissionGrant& grant) {
        return std::ranges::find(grant.windows, window_label) != grant.windows.end();
    };
    // Window and origin are checked in two passes, so the error names which one failed.
    const bool window_granted = std::ranges::any_of(found->second, grants_window);
    if (!window_granted) {
        return std::unexpected(std::string(command) + " not allowed on window " +
                               std::string(window_label));
    }
    const bool origin_granted = std::ranges::any_of(found->second, [&](const auto& grant) {
        // A remote page needs a grant for its window whose local_only is false; with every grant
        // below local-only, remote calls fail here.
        return grants_window(grant) && (from_local_page || !grant.local_only);
    });
    if (!origin_granted) {
        return std::unexpected(std::string(command) + " not allowed from a remote page");
    }
    return {};
}

PermissionTable page_permissions() {
    // One local-only grant naming all three window labels, shared by the four commands.
    const PermissionGrant every_window{true, {"main", "spotlight", "tray-popover"}};
    return PermissionTable({
        {"plugin:event|listen", {every_window}},
        {"plugin:event|unlisten", {every_window}},
        {"plugin:window|internal_toggle_maximize", {every_window}},
        {"plugin:window|start_dragging", {every_window}},
    });
}

}  // namespace torlu::shell
