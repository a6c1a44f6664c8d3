/*
 * Checks how capture pauses and collector state switches are computed, written and announced, and
 * in what order. set_capture_paused and set_collector_state update the settings row, the
 * sync_state row and the policy file, then the tray status, icon and tooltip, and then two emitted
 * events. TrayRecordingShell appends tray changes and events to one shared Lines vector so their
 * order can be compared, and named_icon makes each icon's bytes spell its state. The fixture puts
 * the shell's status item into AppState's tray_status_item at construction, so status texts reach
 * it until a test resets or poisons that slot. The failure tests fix which writes come before the
 * database and which come after it.
 */
#include "privacy/collector_state.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <limits>

#include "policy/policy_file.h"
#include "records/json.h"
#include "support/test_context.h"

namespace torlu::privacy {
namespace {

using Lines = std::vector<std::string>;

// A shell that has the tray and keeps one ordered record of tray changes and events.
class TrayRecordingShell final : public Shell {
  public:
    // Writes into the shell's Lines through a reference, so icon and tooltip changes interleave
    // with events in one record.
    class Tray final : public TrayHandle {
      public:
        explicit Tray(Lines& lines) : lines_(lines) {}
        ShellResult set_icon_png(std::span<const unsigned char> png) override {
            lines_.push_back("icon " + std::string(png.begin(), png.end()));
            return {};
        }
        ShellResult set_tooltip(std::string_view text) override {
            lines_.push_back("tooltip " + std::string(text));
            return {};
        }

      private:
        Lines& lines_;
    };
    class Item final : public MenuItemHandle {
      public:
        explicit Item(Lines& lines) : lines_(lines) {}
        ShellResult set_text(std::string_view text) override {
            lines_.push_back("status " + std::string(text));
            return {};
        }

      private:
        Lines& lines_;
    };

    // Records the event name and its payload as compact JSON, which lets tests compare payloads as
    // exact text.
    ShellResult emit(std::string_view event, const Json& payload) override {
        lines.push_back(std::string(event) + " " + to_compact_text(payload));
        return {};
    }
    ShellWindow* window(std::string_view) override { return nullptr; }
    // Only the "torlu-tray" id finds a tray, and only while has_tray is set; otherwise icon and
    // tooltip updates have nowhere to go.
    TrayHandle* tray(std::string_view id) override {
        return has_tray && id == "torlu-tray" ? &tray_ : nullptr;
    }
    void exit(int) override {}

    Lines lines;
    bool has_tray = true;
    // Declared after lines because members are built in declaration order and both item and tray_
    // keep a reference to lines.
    std::shared_ptr<Item> item = std::make_shared<Item>(lines);

  private:
    Tray tray_{lines};
};

// Icons whose bytes spell the state's name, so the record shows which one was set.
std::span<const unsigned char> named_icon(CollectorState state) {
    // The arrays are static so the returned spans stay valid after the function returns.
    static constexpr std::array<unsigned char, 4> kLive = {'l', 'i', 'v', 'e'};
    static constexpr std::array<unsigned char, 6> kPaused = {'p', 'a', 'u', 's', 'e', 'd'};
    static constexpr std::array<unsigned char, 6> kShield = {'s', 'h', 'i', 'e', 'l', 'd'};
    // Live and any value outside the listed states fall through to the live icon.
    switch (state) {
        case CollectorState::paused:
            return kPaused;
        case CollectorState::shield:
            return kShield;
        case CollectorState::live:
            break;
    }
    return kLive;
}

class CollectorStateTest : public ::testing::Test {
  protected:
    CollectorStateTest() {
        // The first dereference reaches the locked slot and the second the stored item pointer, so
        // the state's status item becomes the recording one.
        if (auto item = state().tray_status_item.lock()) {
            **item = shell.item;
        }
    }

    AppState& state() { return t.state; }

    // Returns the pause and stores updated_at as a side result, so it must be called before
    // reading updated_at. A column that does not read shows as −999.
    std::int64_t paused_until_row() {
        auto connection = t.database.open();
        auto statement = connection->prepare(
            "SELECT capture_paused_until, updated_at FROM user_settings WHERE id = 1");
        EXPECT_TRUE(statement->step().value_or(false));
        updated_at = statement->column_int64(1).value_or(-999);
        return statement->column_int64(0).value_or(-999);
    }

    std::string sync_state_row() {
        auto connection = t.database.open();
        auto statement =
            connection->prepare("SELECT value FROM sync_state WHERE key = 'collector_state'");
        if (!statement->step().value_or(false)) {
            return "<none>";
        }
        return statement->column_text(0).value_or("<bad>");
    }

    // Sets up the database as the collector would have it, then forgets the event record.
    void seed_paused_until(std::int64_t value) {
        // updated_at is set to 5 so a later write is seen to stamp the clock's current time.
        auto connection = t.database.open();
        ASSERT_TRUE(connection->execute_batch(
            "UPDATE user_settings SET capture_paused_until = " + std::to_string(value) +
            ", updated_at = 5 WHERE id = 1"));
    }

    void make_policy_unwritable() {
        // A directory at the policy's path keeps the policy file from being written.
        std::filesystem::create_directories(policy::policy_path(t.env));
    }

    void make_database_unreachable() {
        // A file stands where the database's folder should be, so opening it fails while the
        // policy path still works.
        std::ofstream(t.dir / "blocker") << "a file where a folder should be";
        t.env.set("ORVANE_TORLU_DB", (t.dir / "blocker" / "torlu.db").string());
    }

    Context context() {
        // A fresh context each time, with the recording shell in place of the test context's own.
        return Context{t.env, t.clock, t.database, t.state, shell, t.opener, t.clipboard};
    }

    testing::TestContext t;
    TrayRecordingShell shell;
    std::int64_t updated_at = 0;
};

// Negative minutes mean a pause with no end (−1) and 0 means none. Otherwise the end is now + 60 ×
// minutes, held at the int64 maximum. last_exact = (max − now) / 60 is the largest count whose end
// still fits, and one more saturates.
TEST(PausedUntil, FollowsTheMinutesAndSaturatesInsteadOfOverflowing) {
    constexpr std::int64_t kLatest = std::numeric_limits<std::int64_t>::max();
    const std::int64_t now = 1'700'000'000;
    EXPECT_EQ(paused_until_for_minutes(now, -5), -1);
    EXPECT_EQ(paused_until_for_minutes(now, std::numeric_limits<std::int64_t>::min()), -1);
    EXPECT_EQ(paused_until_for_minutes(now, 0), 0);
    EXPECT_EQ(paused_until_for_minutes(now, 60), now + 3600);
    const std::int64_t last_exact = (kLatest - now) / 60;
    EXPECT_EQ(paused_until_for_minutes(now, last_exact), now + 60 * last_exact);
    EXPECT_EQ(paused_until_for_minutes(now, last_exact + 1), kLatest);
    EXPECT_EQ(paused_until_for_minutes(now, kLatest), kLatest);
    EXPECT_EQ(paused_until_for_minutes(0, kLatest), kLatest);
}

TEST_F(CollectorStateTest, PauseWritesRowsPolicyTrayAndEventsInOrder) {
    auto ctx = context();
    ASSERT_TRUE(set_capture_paused(ctx, 60, &named_icon));
    // 60 minutes after the clock's 1,700,000,000 is 1,700,000,000 + 3,600.
    EXPECT_EQ(paused_until_row(), 1'700'003'600);
    EXPECT_EQ(updated_at, 1'700'000'000);
    EXPECT_EQ(sync_state_row(), "paused");
    EXPECT_EQ(policy::load_policy(t.env).collector_state.text(), "paused");
    EXPECT_EQ(shell.lines,
              (Lines{"status Collector: Paused", "icon paused",
                     "tooltip TORLU \u2014 Paused (Standby)", "torlu://collector-state \"paused\"",
                     R"(torlu-state-changed {"pausedUntil":1700003600,"state":"paused"})"}));
}

TEST_F(CollectorStateTest, PauseMinutesChooseTheValueAndTheState) {
    struct Case {
        std::int64_t minutes;
        std::int64_t paused_until;
        const char* state;
    };
    // −5 minutes pauses with no end, 0 goes live, and the maximum pauses until the int64 maximum
    // rather than overflowing.
    for (const auto& c : {Case{-5, -1, "paused"}, Case{0, 0, "live"},
                          Case{std::numeric_limits<std::int64_t>::max(),
                               std::numeric_limits<std::int64_t>::max(), "paused"}}) {
        shell.lines.clear();
        auto ctx = context();
        ASSERT_TRUE(set_capture_paused(ctx, c.minutes, &named_icon));
        EXPECT_EQ(paused_until_row(), c.paused_until) << c.minutes;
        EXPECT_EQ(sync_state_row(), c.state);
        EXPECT_EQ(policy::load_policy(t.env).collector_state.text(), c.state);
        EXPECT_EQ(shell.lines.back(),
                  "torlu-state-changed {\"pausedUntil\":" + std::to_string(c.paused_until) +
                      ",\"state\":\"" + c.state + "\"}");
    }
}

TEST_F(CollectorStateTest, ResumingFromShieldGoesLive) {
    auto ctx = context();
    ASSERT_TRUE(set_collector_state(ctx, "shield", &named_icon));
    // Zero minutes always goes live, so ending a pause also ends the shield rather than returning
    // to it.
    ASSERT_TRUE(set_capture_paused(ctx, 0, &named_icon));
    EXPECT_EQ(policy::load_policy(t.env).collector_state.text(), "live");
    EXPECT_EQ(sync_state_row(), "live");
}

TEST_F(CollectorStateTest, StateIsChosenInAnyLetterCase) {
    struct Case {
        const char* requested;
        const char* stored;
        std::int64_t paused_until;
        const char* tooltip;
    };
    for (const auto& c : {Case{"PAUSED", "paused", -1, "tooltip TORLU \u2014 Paused (Standby)"},
                          Case{"ShIeLd", "shield", 0, "tooltip TORLU \u2014 Private Shield Active"},
                          Case{"live", "live", 0, "tooltip TORLU \u2014 Live \u00B7 Low Impact"}}) {
        // A choice of state replaces a timed pause: paused becomes −1 (no end) and shield or live
        // become 0, each stamped with the current time.
        seed_paused_until(1'800'000'000);  // a timed pause is running
        shell.lines.clear();
        auto ctx = context();
        ASSERT_TRUE(set_collector_state(ctx, c.requested, &named_icon));
        EXPECT_EQ(paused_until_row(), c.paused_until) << c.requested;
        EXPECT_EQ(updated_at, 1'700'000'000);
        EXPECT_EQ(sync_state_row(), c.stored);
        EXPECT_EQ(policy::load_policy(t.env).collector_state.text(), c.stored);
        EXPECT_EQ(shell.lines[2], c.tooltip);
        EXPECT_EQ(shell.lines[3], "torlu://collector-state \"" + std::string(c.stored) + "\"");
        EXPECT_EQ(shell.lines[4],
                  "torlu-state-changed {\"pausedUntil\":" + std::to_string(c.paused_until) +
                      ",\"state\":\"" + c.stored + "\"}");
    }
}

TEST_F(CollectorStateTest, UnknownStateIsRefusedWithTheTextAsGiven) {
    seed_paused_until(1'800'000'000);
    // Names are matched whole, in any letter case: surrounding spaces, a newline and the empty
    // text are refused, and the error repeats the text unchanged.
    for (const char* requested : {" live", "active", "live ", "", "Paused\n"}) {
        auto ctx = context();
        auto result = set_collector_state(ctx, requested, &named_icon);
        ASSERT_FALSE(result) << requested;
        EXPECT_EQ(result.error(), "Invalid collector state: " + std::string(requested));
    }
    // Refused requests leave no tray line, no policy file, no sync row and the seeded pause.
    EXPECT_TRUE(shell.lines.empty());
    EXPECT_FALSE(std::filesystem::exists(policy::policy_path(t.env)));
    EXPECT_EQ(paused_until_row(), 1'800'000'000);
    EXPECT_EQ(sync_state_row(), "<none>");
}

// The collector obeys the file, so a database that does not open stops no switch; but the answer
// says where the state was saved and that the database is behind, never a plain success.
TEST_F(CollectorStateTest, AnUnreachableDatabaseStillSwitchesTheFileAndTheTrayAndSaysSo) {
    make_database_unreachable();
    auto ctx = context();
    const std::string policy_file = policy::policy_path(t.env).string();
    const std::string database = (t.dir / "blocker" / "torlu.db").string();
    auto paused = set_capture_paused(ctx, 30, &named_icon);
    ASSERT_FALSE(paused);
    EXPECT_TRUE(paused.error().starts_with("Capture is paused in the collector policy file " +
                                           policy_file +
                                           ", which the collector follows, but the "
                                           "database " +
                                           database + " could not be opened ("))
        << paused.error();
    EXPECT_TRUE(paused.error().ends_with("); the settings there will follow when it opens"));
    EXPECT_EQ(policy::load_policy(t.env).collector_state.text(), "paused");
    // The policy and all five tray and event lines still change, since the collector follows the
    // file; only the answer reports the database as behind.
    EXPECT_EQ(shell.lines.size(), 5u);

    shell.lines.clear();
    auto shielded = set_collector_state(ctx, "shield", &named_icon);
    ASSERT_FALSE(shielded);
    EXPECT_TRUE(shielded.error().starts_with("The Private Shield is on in the collector policy"));
    EXPECT_EQ(policy::load_policy(t.env).collector_state.text(), "shield");
    EXPECT_EQ(shell.lines.size(), 5u);
}

// The settings row is written first, so its failure stops both commands before the sync row, the
// policy file and the tray. Both return the same refusal text.
TEST_F(CollectorStateTest, AFailedRowUpdateRefusesEverySwitchAndTouchesNothingElse) {
    {
        auto connection = t.database.open();
        ASSERT_TRUE(connection->execute_batch("DROP TABLE user_settings"));
    }
    auto ctx = context();
    const std::string refusal = "the database " + t.database.database_path().string() +
                                " refused the change: no such table: user_settings; everything "
                                "is left as it was";
    auto result = set_capture_paused(ctx, 60, &named_icon);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), refusal);
    EXPECT_EQ(sync_state_row(), "<none>");
    EXPECT_FALSE(std::filesystem::exists(policy::policy_path(t.env)));
    EXPECT_TRUE(shell.lines.empty());

    // The state switch is refused the same way: the collector reads both places, which never
    // disagree.
    auto switched = set_collector_state(ctx, "paused", &named_icon);
    ASSERT_FALSE(switched);
    EXPECT_EQ(switched.error(), refusal);
    EXPECT_EQ(sync_state_row(), "<none>");
    EXPECT_FALSE(std::filesystem::exists(policy::policy_path(t.env)));
    EXPECT_TRUE(shell.lines.empty());
}

// A policy that cannot be taken refuses both commands before the database: the settings row never
// says the collector is paused when the collector was not told.
TEST_F(CollectorStateTest, APolicyThatCannotBeTakenFailsBothCommandsBeforeTheDatabase) {
    // The policy is taken before the database, so both commands fail with the same error and leave
    // the pause and sync rows as they were.
    make_policy_unwritable();
    auto ctx = context();
    const auto paused_before = paused_until_row();
    auto paused = set_capture_paused(ctx, 60, &named_icon);
    ASSERT_FALSE(paused);
    EXPECT_FALSE(paused.error().empty());
    EXPECT_EQ(paused_until_row(), paused_before);
    EXPECT_EQ(sync_state_row(), "<none>");

    seed_paused_until(0);
    auto chosen = set_collector_state(ctx, "shield", &named_icon);
    ASSERT_FALSE(chosen);
    EXPECT_EQ(chosen.error(), paused.error());
    EXPECT_EQ(paused_until_row(), 0);
    EXPECT_EQ(sync_state_row(), "<none>");
    EXPECT_TRUE(shell.lines.empty());
}

// A poisoned policy lock fails both commands with the lock error before any row or tray change.
TEST_F(CollectorStateTest, APoisonedPolicyLockFailsBothCommands) {
    state().policy_lock.poison();
    auto ctx = context();
    const auto paused_before = paused_until_row();
    auto paused = set_capture_paused(ctx, 5, &named_icon);
    ASSERT_FALSE(paused);
    EXPECT_EQ(paused.error(), "poisoned lock: another task failed inside");
    EXPECT_EQ(paused_until_row(), paused_before);

    auto chosen = set_collector_state(ctx, "live", &named_icon);
    ASSERT_FALSE(chosen);
    EXPECT_EQ(chosen.error(), "poisoned lock: another task failed inside");
    EXPECT_TRUE(shell.lines.empty());
}

TEST_F(CollectorStateTest, TrayWithoutStatusItemStillGetsIconAndTooltip) {
    // Emptying the slot drops the status text; poisoning it below gives the same result, with icon
    // and tooltip still set.
    if (auto item = state().tray_status_item.lock()) {
        (*item)->reset();
    }
    auto ctx = context();
    update_tray_status(ctx, CollectorState::shield, &named_icon);
    EXPECT_EQ(shell.lines, (Lines{"icon shield", "tooltip TORLU \u2014 Private Shield Active"}));

    shell.lines.clear();
    state().tray_status_item.poison();
    update_tray_status(ctx, CollectorState::paused, &named_icon);
    EXPECT_EQ(shell.lines, (Lines{"icon paused", "tooltip TORLU \u2014 Paused (Standby)"}));
}

// A policy file's text other than the three exact states reads as live.
TEST_F(CollectorStateTest, TrayTextsFollowTheStateExactly) {
    auto ctx = context();
    for (const char* state : {"Paused", "shield ", "active", "", "live"}) {
        shell.lines.clear();
        // from_text turns every text except the exact known states into live, so a case change, a
        // trailing space, an unknown name or an empty text all show the live texts.
        update_tray_status(ctx, policy::FileCollectorState::from_text(state).state(), &named_icon);
        EXPECT_EQ(shell.lines, (Lines{"status Collector: Active", "icon live",
                                      "tooltip TORLU \u2014 Live \u00B7 Low Impact"}))
            << state;
    }
    // Without a tray only the status item changes, so icon and tooltip are skipped.
    shell.has_tray = false;
    shell.lines.clear();
    update_tray_status(ctx, CollectorState::paused, &named_icon);
    EXPECT_EQ(shell.lines, (Lines{"status Collector: Paused"}));
}

}  // namespace
}  // namespace torlu::privacy
