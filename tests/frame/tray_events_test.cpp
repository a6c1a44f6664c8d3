/*
 * Tests how tray icon events and tray menu ids reach the frame, using a FrameFixture that records
 * each window operation, page event and exit as one JSON line. Each take_log call hands back only
 * the lines since the previous call, so the tests also call it just to clear out setup noise. A
 * pause from the menu is applied on the changes' thread, so tests wait for the queued changes
 * before they read the log, the policy file or the refusal slot. When a pause is refused, its text
 * goes into a slot that take_tray_action_refusal empties once.
 */
#include "frame/tray/tray_events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "commands_fixture.h"
#include "frame/status/tray_action_refusal.h"
#include "platform/file_replace.h"
#include "policy/policy_file.h"
#include "support/collector_change_log.h"
#include "support/lock_holding_child.h"

namespace torlu {
namespace {

using testing::FrameFixture;
using Lines = std::vector<std::string>;
using Event = TrayIconEvent;

// Only a Click with the Left button in the Up state toggles the popover; every other kind, button
// or state listed here logs nothing. With no screens set, a click at (100, 200) gives 100 - 336
// and 200 - 440, both below zero, so both coordinates are held at the 24-pixel margin.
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
    // Only the first line, the placement, is checked here; the show and focus steps that follow
    // are covered in windows_test.
    EXPECT_EQ(fixture.take_log().front(),
              R"({"window":"tray-popover","op":"set_position","x":24,"y":24})");
    EXPECT_TRUE(fixture.shell.find_window("tray-popover")->visible());
}

TEST(TrayMenu, ItemsActByTheirWholeId) {
    FrameFixture fixture;
    // Ids must match in full and in case: a trailing space, upper case, an id that is not on the
    // menu and the empty string are all ignored without any log line.
    for (const char* id : {"tray_status", "tray_quit ", "TRAY_QUIT", "tray_pause", ""}) {
        tray_menu_handler(fixture.context, id);
    }
    EXPECT_TRUE(fixture.take_log().empty());

    tray_menu_handler(fixture.context, "tray_brief");
    auto lines = fixture.take_log();
    // A navigating item logs six lines. Only the last two, the navigate events carrying the route,
    // are checked here; the four before them are the window steps that bring main forward.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], R"({"event":"torlu://navigate","payload":"brief"})");
    EXPECT_EQ(lines[5], R"({"event":"navigate-view","payload":"brief"})");

    tray_menu_handler(fixture.context, "tray_privacy");
    lines = fixture.take_log();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5], R"({"event":"navigate-view","payload":"privacy"})");

    // Quit logs only the exit, with nothing before it.
    tray_menu_handler(fixture.context, "tray_quit");
    EXPECT_EQ(fixture.take_log(), (Lines{R"({"exit":0})"}));
}

// A pause that succeeds says so in the tray alone: no window comes forward, nothing is kept.
TEST(TrayMenu, PauseForAnHourPausesTheCollector) {
    FrameFixture fixture;
    tray_menu_handler(fixture.context, "tray_pause_1h");
    // The tray's pause is made on the changes' thread after the handler returned.
    ASSERT_TRUE(fixture.wait_for_queued_changes());
    EXPECT_EQ(fixture.take_log(),
              testing::collector_change_log("Collector: Paused", "paused",
                                            "TORLU — Paused (Standby)", "paused", 1700003600));
    // The change also reaches the policy file on disk, not just the log.
    EXPECT_EQ(policy::load_policy(fixture.env).collector_state.text(), "paused");
    // A pause that succeeds leaves the refusal slot empty.
    EXPECT_EQ(take_tray_action_refusal(fixture.context), std::nullopt);
}

// The menu has nowhere to show why a pause was refused: the main window comes forward (hidden in
// the tray, behind the popover) and its page is told, and takes the text once. The policy file
// and the tray stay as they were.
TEST(TrayMenu, ARefusedPauseBringsTheMainWindowForwardWithItsText) {
    FrameFixture fixture;
    const auto path = policy::policy_path(fixture.env);
    // These 20 bytes stop where a value is due, so the parser reports end of input at column and
    // byte 21, as the expected text below says.
    const std::string broken = "{\"collector_state\": ";
    struct Case {
        const char* name;
        // block sets up one obstacle and returns a handle. The handle is kept as `blocked` for
        // that iteration, and destroying it removes the obstacle: the deleter deletes the folder,
        // and releasing the child's handle ends its hold on the lock.
        std::function<std::shared_ptr<void>()> block;
        std::string text;
    };
    const Case cases[] = {
        {"a policy that does not parse",
         [&] {
             EXPECT_TRUE(platform::replace_file_atomically(path, broken));
             return nullptr;
         },
         "the collector policy file " + path.string() +
             " does not parse: parse error at line 1, column 21: syntax error while parsing value "
             "- unexpected end of input; expected '[', '{', or a literal at byte 21; it is left as "
             "it is"},
        {"a folder in the file's place",
         [&] {
             std::filesystem::remove(path);
             std::filesystem::create_directories(path / "in-the-way");
             // A shared_ptr that owns null with a custom deleter still calls the deleter when the
             // last owner goes, so the folder is removed before the next case runs.
             return std::shared_ptr<void>(nullptr,
                                          [&](void*) { std::filesystem::remove_all(path); });
         },
         "the collector policy file " + path.string() +
             " is not a regular file; it is left as it is"},
        {"the lock held by another process",
         [&] {
             // A valid default policy is written first, so that the held lock is the only reason
             // for the refusal.
             EXPECT_TRUE(policy::save_policy(fixture.env, policy::default_policy(fixture.env)));
             // The child process holds the policy lock for as long as the returned pointer lives;
             // the writer gives up after the 2000 ms shown in the expected text.
             return std::make_shared<testing::LockHoldingChild>(
                 policy::policy_lock_path(fixture.env));
         },
         "the collector policy file " + path.string() +
             ": still locked by another writer after 2000 ms; it is left as it is"},
        // Last: a poisoned lock stays so.
        {"a writer that failed inside the lock",
         [&] {
             fixture.state.policy_lock.poison();
             return nullptr;
         },
         kPoisonedLockText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with main hidden and the popover shown, so that the expected hide, show
        // and focus steps show up in the log as real changes.
        fixture.shell.find_window("main")->set_visible(false);
        fixture.shell.find_window("tray-popover")->set_visible(true);
        // The parent folder is created again in every case, so each obstacle starts with its
        // folder in place.
        std::filesystem::create_directories(path.parent_path());
        const auto blocked = c.block();
        // If the path cannot be read as a file, as in the folder case, the sentinel text stands in
        // for it, so the comparison after the pause still works.
        const std::string before = platform::read_file(path).value_or("<not a file>");
        fixture.take_log();

        tray_menu_handler(fixture.context, "tray_pause_1h");
        ASSERT_TRUE(fixture.wait_for_queued_changes());
        // The refused-event payload is null; the page has to fetch the text from the refusal slot.
        EXPECT_EQ(fixture.take_log(), (Lines{
                                          R"({"window":"tray-popover","op":"hide"})",
                                          R"({"window":"main","op":"show"})",
                                          R"({"window":"main","op":"unminimize"})",
                                          R"({"window":"main","op":"set_focus"})",
                                          R"({"event":"torlu-tray-action-refused","payload":null})",
                                      }));
        EXPECT_TRUE(fixture.shell.find_window("main")->visible());
        EXPECT_TRUE(fixture.shell.find_window("main")->focused());
        EXPECT_FALSE(fixture.shell.find_window("tray-popover")->visible());
        EXPECT_EQ(take_tray_action_refusal(fixture.context), c.text);
        // A second take finds the slot empty.
        EXPECT_EQ(take_tray_action_refusal(fixture.context), std::nullopt) << "handed out once";
        EXPECT_EQ(platform::read_file(path).value_or("<not a file>"), before);
        // The tray text stays at its starting value, so a refused pause does not show Paused.
        EXPECT_EQ(fixture.shell.status_item()->text(), "TORLU: Watching Everything");
    }
}

// start_as changes the status text and the icon without logging anything, unlike a collector
// change made at run time.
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
