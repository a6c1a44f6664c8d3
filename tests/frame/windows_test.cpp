/*
 * Tests the arithmetic that places the tray popover, and the window commands reached through the
 * fixture's invoke. The popover is 336 x 392 logical pixels with a 48-pixel gap, so with no
 * screens it lands at (x - 336, y - 440), truncated and held between a 24-pixel margin and the
 * 32-bit maximum. With screens it is scaled to the clicked screen and kept inside that screen's
 * available area. invoke returns an optional answer whose inner value is either the command's JSON
 * or the shell's error text; the window passed as the third argument is the caller.
 */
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

// Without a screen (the headless shell) the popover sits by its size and gap up and to the left
// of the click, kept 24 pixels off the desktop's top-left corner.
TEST(TrayPopoverPosition, WithoutScreensSitsAboveAndLeftOfTheClickWithinTheMargin) {
    // Worked example: (360, 464) gives 360 - 336 = 24 and 464 - 440 = 24, which is exactly the
    // margin; one pixel more on each axis gives 25. Infinite or huge inputs are first held at kTop
    // and then the size is taken off, giving kTop - 336 and kTop - 440. Large negative values and
    // NaN fall back to the margin.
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
        EXPECT_EQ(tray_popover_position(c.x, c.y, {}), c.expected) << c.x << ", " << c.y;
    }
}

// A screen of `width` x `height` physical pixels at (x, y), with a panel of `panel` physical
// pixels along one edge.
enum class Panel { bottom, top, left, right };
// geometry is the whole screen; available is what remains once the panel's thickness is taken off
// the named edge. A panel on the top or left edge also moves the available origin.
ScreenArea screen(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                  double scale, Panel edge, std::int64_t panel) {
    PixelRect available{x, y, width, height};
    switch (edge) {
        case Panel::bottom:
            available.height -= panel;
            break;
        case Panel::top:
            available.y += panel;
            available.height -= panel;
            break;
        case Panel::left:
            available.x += panel;
            available.width -= panel;
            break;
        case Panel::right:
            available.width -= panel;
            break;
    }
    return {.geometry = {x, y, width, height}, .available = available, .scale = scale};
}

// The popover is 336 x 392 logical pixels, so 504 x 588 at scale 1.5 and 672 x 784 at scale 2;
// the gap to the click is 48 logical pixels.
TEST(TrayPopoverPosition, StaysInsideTheAvailableAreaOfTheClickedScreenAtItsScale) {
    // At scale 1.5 the popover is 504 x 588 with a 72-pixel gap: a click at (2850, 1590) gives
    // 2850 - 504 = 2346 and 1590 - 588 - 72 = 930.
    const ScreenArea full_hd = screen(0, 0, 1920, 1080, 1.0, Panel::bottom, 40);
    const ScreenArea at_1_5 = screen(0, 0, 2880, 1620, 1.5, Panel::bottom, 60);
    const ScreenArea uhd_bottom = screen(0, 0, 3840, 2160, 2.0, Panel::bottom, 80);
    // With a top tray the popover drops below the click instead: 40 + 96 = 136 at scale 2. Under
    // the 200-pixel panel, 100 + 96 = 196 is held to the available top edge at 200.
    const ScreenArea uhd_top = screen(0, 0, 3840, 2160, 2.0, Panel::top, 80);
    const ScreenArea uhd_tall_top = screen(0, 0, 3840, 2160, 2.0, Panel::top, 200);
    // A right panel narrows the available width to 1860, so a click at x 1890 is held to 1860 -
    // 336 = 1524 rather than 1554.
    const ScreenArea right_panel = screen(0, 0, 1920, 1080, 1.0, Panel::right, 60);
    // The left panel's edge at 60 is already past the 24 margin, so x becomes 60 and the margin is
    // not added on top of it.
    const ScreenArea left_panel = screen(0, 0, 1920, 1080, 1.0, Panel::left, 60);
    // At 300 x 300 the popover does not fit at all, so it sits at the area's origin (0, 0).
    const ScreenArea tiny = screen(0, 0, 300, 300, 1.0, Panel::bottom, 0);
    // A width of 346 leaves 10 pixels beside the 336-wide popover, so it sits at x 10 rather than
    // at the full 24 margin.
    const ScreenArea narrow = screen(0, 0, 346, 1080, 1.0, Panel::bottom, 40);
    // A scale-1 screen with a 4K screen at scale 2 to its right.
    const std::vector<ScreenArea> two = {full_hd,
                                         screen(1920, 0, 3840, 2160, 2.0, Panel::bottom, 80)};

    struct Case {
        const char* name;
        std::vector<ScreenArea> screens;
        double x;
        double y;
        PopoverPosition expected;
    };
    const Case cases[] = {
        {"scale 1, bottom tray", {full_hd}, 1900, 1060, {1564, 620}},
        {"scale 1.5, bottom tray", {at_1_5}, 2850, 1590, {2346, 930}},
        {"scale 2, bottom tray", {uhd_bottom}, 3820, 2140, {3148, 1260}},
        {"scale 2, top tray", {uhd_top}, 3820, 40, {3148, 136}},
        {"scale 2, below a tall top panel", {uhd_tall_top}, 3820, 100, {3148, 200}},
        {"right panel", {right_panel}, 1890, 1000, {1524, 560}},
        {"left end of a bottom tray: the margin", {full_hd}, 100, 1060, {24, 620}},
        {"left end at scale 2: the margin at scale", {uhd_bottom}, 100, 2140, {48, 1260}},
        {"left end of a top tray: both margins", {uhd_top}, 10, 40, {48, 136}},
        {"a left panel wider than the margin", {left_panel}, 30, 1000, {60, 560}},
        {"screen with room for part of the margin", {narrow}, 100, 1060, {10, 620}},
        {"screen smaller than the popover", {tiny}, 290, 290, {0, 0}},
        {"first screen of two", two, 1900, 1060, {1564, 620}},
        {"second screen of two, at its scale", two, 5700, 2140, {5028, 1260}},
        {"top of the second screen", two, 1930, 10, {1968, 106}},
        {"off every screen: the nearest", two, 6000, 3000, {5088, 1296}},
        {"no position known", {full_hd}, std::numeric_limits<double>::quiet_NaN(), 0, {24, 48}},
    };
    for (const Case& c : cases) {
        const PopoverPosition at = tray_popover_position(c.x, c.y, c.screens);
        EXPECT_EQ(at, c.expected) << c.name << ": " << at.x << ", " << at.y;
    }
}

TEST(TrayPopover, OpensOnTheScreenOfTheClickBelowATopTray) {
    FrameFixture fixture;
    // The screens set on the fixture's shell feed the same placement arithmetic when the popover
    // is toggled.
    fixture.shell.set_screens({screen(0, 0, 3840, 2160, 2.0, Panel::top, 80)});
    toggle_tray_popover(fixture.context, 3820, 40);
    EXPECT_EQ(fixture.take_log(),
              (Lines{R"({"window":"tray-popover","op":"set_position","x":3148,"y":136})",
                     R"({"window":"tray-popover","op":"show"})",
                     R"({"window":"tray-popover","op":"set_focus"})"}));
}

TEST(TrayPopover, ShowsBesideTheClickThenHidesWithoutMoving) {
    FrameFixture fixture;
    toggle_tray_popover(fixture.context, 1900, 1060);
    EXPECT_EQ(fixture.take_log(),
              (Lines{R"({"window":"tray-popover","op":"set_position","x":1564,"y":620})",
                     R"({"window":"tray-popover","op":"show"})",
                     R"({"window":"tray-popover","op":"set_focus"})"}));
    // When a click hides the popover, it issues only hide; the popover keeps its last position
    // even though this click was at (10, 10).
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
    // window_close on the popover hides it, the way it hides itself when it loses focus; the
    // toggle straight after that is taken as the click that caused the focus loss.
    auto hidden = fixture.invoke("window_close", OrderedJson::object(), "tray-popover");
    ASSERT_TRUE(hidden && *hidden);
    auto* popover = fixture.shell.find_window("tray-popover");
    EXPECT_FALSE(popover->visible());

    toggle_tray_popover(fixture.context, 1900, 1060);
    EXPECT_FALSE(popover->visible());
    toggle_tray_popover(fixture.context, 1900, 1060);
    EXPECT_TRUE(popover->visible()) << "only the one click is taken";

    ASSERT_TRUE(fixture.invoke("window_close", OrderedJson::object(), "tray-popover"));
    // Once the fixture clock has moved on by one unit, a click no longer counts as the one right
    // after the hide, so it shows the popover.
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
    // A failed visibility query and a failed move are both dropped: the popover is still shown and
    // focused, and the log holds three entries.
    popover->fail("is_visible", "cannot ask");
    popover->fail("set_position", "cannot move");
    toggle_tray_popover(fixture.context, 1900, 1060);
    EXPECT_EQ(fixture.take_log().size(), 3u);
    EXPECT_TRUE(popover->visible());
    EXPECT_TRUE(popover->focused());

    // With no popover window at all, a toggle does nothing and logs nothing.
    fixture.shell.remove_window("tray-popover");
    toggle_tray_popover(fixture.context, 1900, 1060);
    EXPECT_TRUE(fixture.take_log().empty());
}

TEST(WindowCommands, CloseEndsTheAppFromMainAndHidesAnyOtherWindow) {
    FrameFixture fixture;
    fixture.shell.find_window("spotlight")->set_visible(true);
    // Closing a window other than main hides it and answers JSON null, without any exit.
    auto hidden = fixture.invoke("window_close", OrderedJson::object(), "spotlight");
    ASSERT_TRUE(hidden && *hidden);
    EXPECT_EQ(**hidden, OrderedJson(nullptr));
    EXPECT_FALSE(fixture.shell.find_window("spotlight")->visible());
    EXPECT_TRUE(fixture.shell.exit_codes().empty());

    // Closing main ends the app with exit code 0, and the fixture records that exit in its log.
    auto closed = fixture.invoke("window_close", OrderedJson::object(), "main");
    ASSERT_TRUE(closed && *closed);
    EXPECT_EQ(fixture.shell.exit_codes(), std::vector<int>{0});
    EXPECT_EQ(fixture.take_log(),
              (Lines{R"({"window":"spotlight","op":"hide"})", R"({"exit":0})"}));
}

TEST(WindowCommands, ToggleMaximizeAnswersTheNewState) {
    FrameFixture fixture;
    // Each toggle answers the maximized state it leaves behind: first true, then false.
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
    // Each failure text set on the fake window comes back unchanged as the error answer of the
    // command that hit it.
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
    // The toggle stops at the failed is_maximized query, so the popover never gets maximized.
    EXPECT_FALSE(popover->maximized());

    fixture.shell.find_window("main")->set_maximized(true);
    // On a maximized main window the toggle tries unmaximize, and the error from that call becomes
    // the answer.
    fixture.shell.find_window("main")->fail("unmaximize", "stuck");
    auto stuck = fixture.invoke("window_toggle_maximize", OrderedJson::object(), "main");
    ASSERT_FALSE(*stuck);
    EXPECT_EQ(stuck->error(), "stuck");
}

TEST(WindowCommands, MinimizeActsOnTheCallingWindow) {
    FrameFixture fixture;
    // The caller passed as the third argument decides which window is minimized; main is left
    // alone.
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

    // Only when a route is given are the two navigate events added after the four steps that bring
    // main forward.
    ASSERT_TRUE(fixture.invoke("open_main_window", OrderedJson{{"route", "privacy"}}));
    Lines routed = front;
    routed.push_back(R"({"event":"torlu://navigate","payload":"privacy"})");
    routed.push_back(R"({"event":"navigate-view","payload":"privacy"})");
    EXPECT_EQ(fixture.take_log(), routed);
}

TEST(WindowCommands, OpenMainWindowWithoutMainOnlyHidesThePopover) {
    FrameFixture fixture;
    fixture.shell.remove_window("main");
    // When there is no main window, the only step is hiding the popover, and the answer still
    // succeeds.
    auto answer = fixture.invoke("open_main_window", OrderedJson{{"route", "brief"}});
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(fixture.take_log(), (Lines{R"({"window":"tray-popover","op":"hide"})"}));
}

TEST(WindowCommands, OpenMainWindowKeepsGoingPastWindowFailures) {
    FrameFixture fixture;
    // A failed show does not stop the sequence: the routed open still logs six entries and answers
    // success.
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

    // When there is no spotlight window, the command still succeeds and logs nothing.
    fixture.shell.remove_window("spotlight");
    answer = fixture.invoke("open_spotlight_window", OrderedJson::object());
    ASSERT_TRUE(answer && *answer);
    EXPECT_TRUE(fixture.take_log().empty());
}

}  // namespace
}  // namespace torlu
