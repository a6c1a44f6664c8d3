/*
 * Checks the tray menu's text. The status line follows only the exact texts paused and shield, and
 * anything else gives the watching text. There are five fixed items, and the status item is the
 * only disabled one. The tray id and tooltip constants are also pinned.
 */
#include <gtest/gtest.h>

#include "frame/startup/tray_menu.h"
#include "policy/file_collector_state.h"

namespace torlu {
namespace {

TEST(StartupTrayMenu, StatusTextFollowsTheExactState) {
    const auto text_for = [](const char* state) {
        return tray_status_text(policy::FileCollectorState::from_text(state).state());
    };
    EXPECT_EQ(text_for("paused"), "TORLU: Paused");
    EXPECT_EQ(text_for("shield"), "TORLU: Private Shield");
    // "live" sits among the other texts because it, like any unrecognised text, gives the same
    // watching line.
    for (const char* other : {"live", "", "Paused", "shield ", "SHIELD"}) {
        EXPECT_EQ(text_for(other), "TORLU: Watching Everything") << other;
    }
}

TEST(StartupTrayMenu, FiveItemsInOrderWithOnlyTheStatusDisabled) {
    // The third field is false only for tray_status, the one item that is disabled.
    const std::vector<TrayMenuItem> expected = {
        {"tray_status", "TORLU: Private Shield", false},
        {"tray_pause_1h", "Pause for 1 hour", true},
        {"tray_brief", "Open Morning Report", true},
        {"tray_privacy", "Privacy & Vault", true},
        {"tray_quit", "Quit TORLU", true},
    };
    EXPECT_EQ(tray_menu_items(CollectorState::shield), expected);
}

TEST(StartupTrayMenu, TooltipHasAnEmDash) {
    // The dash is the UTF-8 bytes of an em dash, compared byte for byte.
    EXPECT_EQ(kTrayTooltip, "TORLU \xE2\x80\x94 Workspace Memory");
    EXPECT_EQ(kTrayId, "torlu-tray");
}

}  // namespace
}  // namespace torlu
