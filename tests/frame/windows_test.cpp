#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "commands_fixture.h"
#include "frame/windows/tray_popover.h"
#include "frame/windows/window_commands.h"
#include "records/json.h"

namespace torlu {
namespace {

using testing::FrameFixture;
using Lines = std::vector<std::string>;

struct PopoverCase {
    double x;
    double y;
    PopoverPosition expected;
};

TEST(TrayPopoverPosition, SitsAboveAndLeftOfTheClickWithinTheMargin) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kHuge = 1e300;
    constexpr std::int64_t kTop = std::numeric_limits<std::int32_t>::max();
    const PopoverCase cases[] = {
        {100, 200, {24, 24}},
        {1900, 1060, {1564, 620}},
        {360, 464, {24, 24}},  // exactly at the margin
        {361, 465, {25, 25}},
        {1900.9, 1060.9, {1564, 620}},  // truncated, not rounded
        {kNaN, kNaN, {24, 24}},
        {-kHuge, -1e12, {24, 24}},  // no wrap to the far side of the screen
        {kHuge, std::numeric_limits<double>::infinity(), {kTop - 336, kTop - 440}},
        {-2147483648.0, 2147483647.0, {24, kTop - 440}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tray_popover_position(c.x, c.y), c.expected) << c.x << ", " << c.y;
    }
}

TEST(TrayPopover, ShowsBesideTheClickThenHidesWithoutMoving) {
    FrameFixture fixture;
    toggle_tray_popover(fixture.context, 1900, 1060);
    EXPECT_EQ(fixture.take_log(),
              (Lines{R"({"window":"tray-popover","op":"set_position","x":1564,"y":620})",
                     R"({"window":"tray-popover","op":"show"})",
                     R"({"window":"tray-popover","op":"set_focus"})"}));
    toggle_tray_popover(fixture.context, 10, 10);
    EXPECT_EQ(fixture.take_log(), (Lines{R"({"window":"tray-popover","op":"hide"})"}));
    auto* popover = fixture.shell.find_window("tray-popover");
    EXPECT_FALSE(popover->visible());
    EXPECT_EQ(popover->position(), (std::pair<std::int64_t, std::int64_t>(1564, 620)));
}

// A click on the tray icon first takes the focus from the popover, which hides itself: the click
// that follows is the one that meant to hide it, not to show it again.
TEST(TrayPopover, AClickRightAfterItHidItselfLeavesItHidden) {
    FrameFixture fixture;
    toggle_tray_popover(fixture.context, 1900, 1060);
    auto hidden = fixture.invoke("window_close", OrderedJson::object(), "tray-popover");
    ASSERT_TRUE(hidden && *hidden);
    auto* popover = fixture.shell.find_window("tray-popover");
    EXPECT_FALSE(popover->visible());

    toggle_tray_popover(fixture.context, 1900, 1060);
    EXPECT_FALSE(popover->visible());
    toggle_tray_popover(fixture.context, 1900, 1060);
    EXPECT_TRUE(popover->visible()) << "only the one click is taken";

    ASSERT_TRUE(fixture.invoke("window_close", OrderedJson::object(), "tray-popover"));
    fixture.clock.advance(1);
    toggle_tray_popover(fixture.context, 1900, 1060);
    EXPECT_TRUE(popover->visible()) << "a later click shows it again";

    // Hidden by the icon, it loses the focus and closes again: the next click still shows it.
    toggle_tray_popover(fixture.context, 1900, 1060);
    ASSERT_TRUE(fixture.invoke("window_close", OrderedJson::object(), "tray-popover"));
    toggle_tray_popover(fixture.context, 1900, 1060);
    EXPECT_TRUE(popover->visible());
}

TEST(TrayPopover, FailuresAreDroppedAndTheRemainingStepsStillRun) {
    FrameFixture fixture;
    auto* popover = fixture.shell.find_window("tray-popover");
    popover->fail("is_visible", "cannot ask");
    popover->fail("set_position", "cannot move");
    toggle_tray_popover(fixture.context, 1900, 1060);
    EXPECT_EQ(fixture.take_log().size(), 3u);
    EXPECT_TRUE(popover->visible());
    EXPECT_TRUE(popover->focused());

    fixture.shell.remove_window("tray-popover");
    toggle_tray_popover(fixture.context, 1900, 1060);
    EXPECT_TRUE(fixture.take_log().empty());
}

TEST(WindowCommands, CloseEndsTheAppFromMainAndHidesAnyOtherWindow) {
    FrameFixture fixture;
    fixture.shell.find_window("spotlight")->set_visible(true);
    auto hidden = fixture.invoke("window_close", OrderedJson::object(), "spotlight");
    ASSERT_TRUE(hidden && *hidden);
    EXPECT_EQ(**hidden, OrderedJson(nullptr));
    EXPECT_FALSE(fixture.shell.find_window("spotlight")->visible());
    EXPECT_TRUE(fixture.shell.exit_codes().empty());

    auto closed = fixture.invoke("window_close", OrderedJson::object(), "main");
    ASSERT_TRUE(closed && *closed);
    EXPECT_EQ(fixture.shell.exit_codes(), std::vector<int>{0});
    EXPECT_EQ(fixture.take_log(),
              (Lines{R"({"window":"spotlight","op":"hide"})", R"({"exit":0})"}));
}

TEST(WindowCommands, ToggleMaximizeAnswersTheNewState) {
    FrameFixture fixture;
    auto grown = fixture.invoke("window_toggle_maximize", OrderedJson::object());
    ASSERT_TRUE(grown && *grown);
    EXPECT_EQ(**grown, OrderedJson(true));
    auto restored = fixture.invoke("window_toggle_maximize", OrderedJson::object());
    ASSERT_TRUE(restored && *restored);
    EXPECT_EQ(**restored, OrderedJson(false));
    EXPECT_FALSE(fixture.shell.find_window("main")->maximized());
    EXPECT_EQ(fixture.take_log(), (Lines{R"({"window":"main","op":"maximize"})",
                                         R"({"window":"main","op":"unmaximize"})"}));
}

TEST(WindowCommands, ShellErrorsAreTheCommandsAnswer) {
    FrameFixture fixture;
    auto* popover = fixture.shell.find_window("tray-popover");
    popover->fail("is_maximized", "window is gone");
    popover->fail("minimize", "cannot minimize");
    popover->fail("hide", "cannot hide");
    struct Case {
        const char* command;
        const char* error;
    };
    for (const auto& c :
         {Case{"window_toggle_maximize", "window is gone"},
          Case{"window_minimize", "cannot minimize"}, Case{"window_close", "cannot hide"}}) {
        auto answer = fixture.invoke(c.command, OrderedJson::object(), "tray-popover");
        ASSERT_TRUE(answer.has_value());
        ASSERT_FALSE(*answer) << c.command;
        EXPECT_EQ(answer->error(), c.error);
    }
    EXPECT_FALSE(popover->maximized());

    fixture.shell.find_window("main")->set_maximized(true);
    fixture.shell.find_window("main")->fail("unmaximize", "stuck");
    auto stuck = fixture.invoke("window_toggle_maximize", OrderedJson::object(), "main");
    ASSERT_FALSE(*stuck);
    EXPECT_EQ(stuck->error(), "stuck");
}

TEST(WindowCommands, MinimizeActsOnTheCallingWindow) {
    FrameFixture fixture;
    auto answer = fixture.invoke("window_minimize", OrderedJson::object(), "spotlight");
    ASSERT_TRUE(answer && *answer);
    EXPECT_TRUE(fixture.shell.find_window("spotlight")->minimized());
    EXPECT_FALSE(fixture.shell.find_window("main")->minimized());
}

TEST(WindowCommands, OpenMainWindowTellsThePagesTheRouteOnlyWhenGiven) {
    FrameFixture fixture;
    const Lines front = {
        R"({"window":"tray-popover","op":"hide"})", R"({"window":"main","op":"show"})",
        R"({"window":"main","op":"unminimize"})", R"({"window":"main","op":"set_focus"})"};
    ASSERT_TRUE(fixture.invoke("open_main_window", OrderedJson::object()));
    EXPECT_EQ(fixture.take_log(), front);

    ASSERT_TRUE(fixture.invoke("open_main_window", OrderedJson{{"route", "privacy"}}));
    Lines routed = front;
    routed.push_back(R"({"event":"torlu://navigate","payload":"privacy"})");
    routed.push_back(R"({"event":"navigate-view","payload":"privacy"})");
    EXPECT_EQ(fixture.take_log(), routed);
}

TEST(WindowCommands, OpenMainWindowWithoutMainOnlyHidesThePopover) {
    FrameFixture fixture;
    fixture.shell.remove_window("main");
    auto answer = fixture.invoke("open_main_window", OrderedJson{{"route", "brief"}});
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(fixture.take_log(), (Lines{R"({"window":"tray-popover","op":"hide"})"}));
}

TEST(WindowCommands, OpenMainWindowKeepsGoingPastWindowFailures) {
    FrameFixture fixture;
    fixture.shell.find_window("main")->fail("show", "no screen");
    ASSERT_TRUE(fixture.invoke("open_main_window", OrderedJson{{"route", "brief"}}).value());
    EXPECT_EQ(fixture.take_log().size(), 6u);
}

TEST(WindowCommands, OpenSpotlightCentresShowsFocusesAndTellsThePage) {
    FrameFixture fixture;
    auto answer = fixture.invoke("open_spotlight_window", OrderedJson::object());
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(fixture.take_log(), (Lines{R"({"window":"spotlight","op":"center"})",
                                         R"({"window":"spotlight","op":"show"})",
                                         R"({"window":"spotlight","op":"set_focus"})",
                                         R"({"event":"torlu://focus-spotlight","payload":null})"}));

    fixture.shell.remove_window("spotlight");
    answer = fixture.invoke("open_spotlight_window", OrderedJson::object());
    ASSERT_TRUE(answer && *answer);
    EXPECT_TRUE(fixture.take_log().empty());
}

}  // namespace
}  // namespace torlu
