#include "frame/tray/tray_events.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "commands_fixture.h"
#include "policy/policy_file.h"
#include "support/collector_change_log.h"

namespace torlu {
namespace {

using testing::FrameFixture;
using Lines = std::vector<std::string>;
using Event = TrayIconEvent;

TEST(TrayIconClicks, OnlyALeftReleaseTogglesThePopover) {
    const Event ignored[] = {
        {Event::Kind::Click, Event::Button::Left, Event::ButtonState::Down, 1900, 1060},
        {Event::Kind::Click, Event::Button::Right, Event::ButtonState::Up, 1900, 1060},
        {Event::Kind::Click, Event::Button::Middle, Event::ButtonState::Up, 1900, 1060},
        {Event::Kind::DoubleClick, Event::Button::Left, Event::ButtonState::Up, 1900, 1060},
        {Event::Kind::Enter, Event::Button::Left, Event::ButtonState::Up, 1900, 1060},
        {Event::Kind::Move, Event::Button::Left, Event::ButtonState::Up, 1900, 1060},
        {Event::Kind::Leave, Event::Button::Left, Event::ButtonState::Up, 1900, 1060},
    };
    FrameFixture fixture;
    for (const auto& event : ignored) {
        tray_icon_click_handler(fixture.context, event);
    }
    EXPECT_TRUE(fixture.take_log().empty());

    tray_icon_click_handler(fixture.context, {Event::Kind::Click, Event::Button::Left,
                                              Event::ButtonState::Up, 100, 200});
    EXPECT_EQ(fixture.take_log().front(),
              R"({"window":"tray-popover","op":"set_position","x":24,"y":24})");
    EXPECT_TRUE(fixture.shell.find_window("tray-popover")->visible());
}

TEST(TrayMenu, ItemsActByTheirWholeId) {
    FrameFixture fixture;
    for (const char* id : {"tray_status", "tray_quit ", "TRAY_QUIT", "tray_pause", ""}) {
        tray_menu_handler(fixture.context, id);
    }
    EXPECT_TRUE(fixture.take_log().empty());

    tray_menu_handler(fixture.context, "tray_brief");
    auto lines = fixture.take_log();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], R"({"event":"torlu://navigate","payload":"brief"})");
    EXPECT_EQ(lines[5], R"({"event":"navigate-view","payload":"brief"})");

    tray_menu_handler(fixture.context, "tray_privacy");
    lines = fixture.take_log();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5], R"({"event":"navigate-view","payload":"privacy"})");

    tray_menu_handler(fixture.context, "tray_quit");
    EXPECT_EQ(fixture.take_log(), (Lines{R"({"exit":0})"}));
}

TEST(TrayMenu, PauseForAnHourPausesTheCollector) {
    FrameFixture fixture;
    tray_menu_handler(fixture.context, "tray_pause_1h");
    EXPECT_EQ(fixture.take_log(),
              testing::collector_change_log("Collector: Paused", "paused",
                                            "TORLU — Paused (Standby)", "paused", 1700003600));
    EXPECT_EQ(policy::load_policy(fixture.env).collector_state.text(), "paused");
}

TEST(TrayMenu, AFailedPauseShowsNothing) {
    FrameFixture fixture;
    fixture.state.policy_lock.poison();
    tray_menu_handler(fixture.context, "tray_pause_1h");
    EXPECT_TRUE(fixture.take_log().empty());
    EXPECT_EQ(fixture.shell.status_item()->text(), "TORLU: Watching Everything");
}

TEST(HeadlessTray, StartsAsTheSetUpStepLeavesIt) {
    FrameFixture fixture;
    EXPECT_EQ(fixture.shell.status_item()->text(), "TORLU: Watching Everything");
    EXPECT_EQ(fixture.shell.headless_tray()->tooltip(), "TORLU \u2014 Workspace Memory");
    fixture.shell.start_as(CollectorState::shield);
    EXPECT_EQ(fixture.shell.status_item()->text(), "TORLU: Private Shield");
    EXPECT_EQ(fixture.shell.headless_tray()->icon(), "shield");
    EXPECT_TRUE(fixture.take_log().empty());
}

}  // namespace
}  // namespace torlu
