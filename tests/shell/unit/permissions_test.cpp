/*
 * Checks page_permissions: exactly the four commands the pages use are granted, to three window
 * labels, and only from local pages. PermissionTable::check is tested for its three refusals, for
 * a command, a window and a remote page, each with its own message. The last test builds a table
 * directly to show that a grant without the local rule admits remote pages on its listed windows
 * only.
 */
#include "shell/config/permissions.h"

#include <gtest/gtest.h>

namespace torlu::shell {
namespace {

// The four commands every listed window is expected to be granted.
constexpr const char* kGranted[] = {"plugin:event|listen", "plugin:event|unlisten",
                                    "plugin:window|start_dragging",
                                    "plugin:window|internal_toggle_maximize"};
constexpr const char* kWindows[] = {"main", "spotlight", "tray-popover"};

TEST(PagePermissions, TheFourUsedCommandsAreGrantedToEveryWindow) {
    const PermissionTable table = page_permissions();
    EXPECT_EQ(table.allowed().size(), 4u);
    for (const char* command : kGranted) {
        for (const char* window : kWindows) {
            EXPECT_TRUE(table.check(command, window, true)) << command << " from " << window;
        }
    }
}

// Matching is exact: a different case, a trailing space or a bare prefix is refused like any other
// command, with "<command> not allowed".
TEST(PagePermissions, EverythingElseIsRefused) {
    const PermissionTable table = page_permissions();
    for (const char* command :
         {"plugin:window|set_size", "plugin:window|set_title", "plugin:app|exit",
          "plugin:webview|create_webview_window", "plugin:event|emit", "plugin:window|close",
          "plugin:tray|new", "plugin:event|LISTEN", "plugin:event|listen ", "plugin:"}) {
        const auto refused = table.check(command, "main", true);
        ASSERT_FALSE(refused) << command;
        EXPECT_EQ(refused.error(), std::string(command) + " not allowed");
    }
}

// Window labels also match exactly, so "Main", "main*" and the empty label are refused. A granted
// command from a non-local page gets the remote-page refusal.
TEST(PagePermissions, UnknownWindowsAndRemotePagesAreRefused) {
    const PermissionTable table = page_permissions();
    for (const char* window : {"other", "", "Main", "main*", "tray"}) {
        const auto refused = table.check("plugin:window|start_dragging", window, true);
        ASSERT_FALSE(refused) << window;
        EXPECT_EQ(refused.error(),
                  "plugin:window|start_dragging not allowed on window " + std::string(window));
    }
    const auto remote = table.check("plugin:event|listen", "main", false);
    ASSERT_FALSE(remote);
    EXPECT_EQ(remote.error(), "plugin:event|listen not allowed from a remote page");
}

// Each rule pairs a flag, false here, with the windows it covers. With the flag false, a non-local
// call on main passes, but spotlight, which is not in the list, is refused.
TEST(PagePermissions, AGrantWithoutTheLocalRuleAdmitsRemotePages) {
    const PermissionTable table({{"plugin:x|y", {{false, {"main"}}}}});
    EXPECT_TRUE(table.check("plugin:x|y", "main", false));
    EXPECT_FALSE(table.check("plugin:x|y", "spotlight", false));
}

}  // namespace
}  // namespace torlu::shell
