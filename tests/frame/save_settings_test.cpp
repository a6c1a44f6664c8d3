#include <gtest/gtest.h>

#include <filesystem>

#include "frame/commands/command_glue.h"
#include "policy/policy_file.h"
#include "records/json.h"
#include "support/collector_rows_text.h"
#include "support/settings_fixture.h"

namespace torlu::commands {
namespace {

using glue::save_settings;
using store::get_settings;

// Saving the settings writes the row, then brings the collector policy in line and tells the
// pages; the store only writes the row.
class SaveSettingsTest : public testing::SettingsFixture {
  protected:
    policy::PolicyFile policy() { return policy::load_policy(fixture.env); }

    std::string sync_state() { return testing::collector_state_key(fixture.database); }

    const std::int64_t now = fixture.clock.now_unix();
};

TEST_F(SaveSettingsTest, SaveClampsThresholdAndStampsTime) {
    const std::pair<double, double> cases[] = {{30, 45.0}, {90, 85.0}, {70.5, 70.5}};
    for (const auto& [given, stored] : cases) {
        auto settings = saved_copy();
        settings.briefThreshold = given;
        settings.updatedAt = 0;
        auto result = save_settings(fixture.context, settings);
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(result->briefThreshold, stored);
        EXPECT_EQ(result->updatedAt, now);
    }
    ASSERT_EQ(fixture.shell.events.size(), 3u);
    EXPECT_EQ(fixture.shell.events.back().first, "torlu-state-changed");
    EXPECT_EQ(fixture.shell.events.back().second, (Json{{"updatedAt", now}}));
}

// The pause is the row's own and the collector's state the file's: a page saves its last copy of
// the pause, which may predate a pause or a resume made since, and a save never asks to change
// the state. Where the rows were left behind the file (a change the database missed), the save
// brings them in line with it, never the file back to the rows.
TEST_F(SaveSettingsTest, TheFilesStateStaysAndTheRowsFollowItWhateverThePageSends) {
    struct Case {
        const char* stored_state;
        std::int64_t row_paused_until;
        std::int64_t page_paused_until;
        std::int64_t expected_row;
    };
    const Case cases[] = {
        {"live", -1, 0, 0},
        {"live", now + 60, 0, 0},
        {"live", now - 60, -1, now - 60},  // a pause that ran out reads as none
        {"paused", 0, -1, -1},
        {"paused", now, now + 60, now},  // what a timed pause leaves once it has run out
        {"paused", -1, 0, -1},
        {"shield", 0, -1, 0},
        {"shield", -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored_state) + " " + std::to_string(c.row_paused_until));
        AppState state(fixture.clock.now_monotonic());
        ASSERT_TRUE(policy::change_policy(state, fixture.env, [&](policy::PolicyFile& p) {
            p.collector_state = policy::FileCollectorState::from_text(c.stored_state);
        }));
        execute("UPDATE user_settings SET capture_paused_until = " +
                std::to_string(c.row_paused_until));
        const std::string other = c.stored_state == std::string("paused") ? "live" : "paused";
        execute("INSERT OR REPLACE INTO sync_state (key, value) VALUES ('collector_state', '" +
                other + "')");
        auto settings = saved_copy();
        settings.capturePausedUntil = c.page_paused_until;
        auto saved = save_settings(fixture.context, settings);
        ASSERT_TRUE(saved) << saved.error();
        EXPECT_EQ(saved->capturePausedUntil, c.expected_row);
        EXPECT_EQ(policy().collector_state.text(), c.stored_state);
        EXPECT_EQ(sync_state(), c.stored_state);
    }
}

// A state the application never writes is another writer's: it stays, and the rows are left.
TEST_F(SaveSettingsTest, AStateOfAnotherWriterLeavesTheRowsAlone) {
    AppState state(fixture.clock.now_monotonic());
    ASSERT_TRUE(policy::change_policy(state, fixture.env, [&](policy::PolicyFile& p) {
        p.collector_state = policy::FileCollectorState::from_text("hibernate");
    }));
    execute("UPDATE user_settings SET capture_paused_until = -1");
    ASSERT_TRUE(save_settings(fixture.context, saved_copy()));
    EXPECT_EQ(saved_copy().capturePausedUntil, -1);
    EXPECT_EQ(policy().collector_state.text(), "hibernate");
    EXPECT_EQ(sync_state(), "<none>");
}

TEST_F(SaveSettingsTest, SaveKeepsTheAccountColumnsAndSyncsFromTheStoredMode) {
    execute(
        "UPDATE user_settings SET sync_mode = 'pro_cloud', account_email = 'me@example.com', "
        "tenant_id = 't-1'");
    UserSettings stale = saved_copy();
    stale.syncMode = "local_only";
    stale.accountEmail = "";
    stale.tenantId = "";
    stale.deviceName = "renamed";
    auto result = save_settings(fixture.context, stale);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->syncMode, "pro_cloud");
    EXPECT_EQ(result->accountEmail, "me@example.com");
    EXPECT_EQ(result->tenantId, "t-1");
    EXPECT_EQ(result->deviceName, "renamed");
    EXPECT_TRUE(policy().cloud_sync_enabled);

    execute("UPDATE user_settings SET sync_mode = 'local_only'");
    ASSERT_TRUE(save_settings(fixture.context, stale));
    EXPECT_FALSE(policy().cloud_sync_enabled);
}

TEST_F(SaveSettingsTest, EmptyWatchedListIsStoredEmptyAndReadAsDefaults) {
    auto settings = saved_copy();
    settings.watchedFolders.clear();
    auto result = save_settings(fixture.context, settings);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->watchedFolders.size(), 1u);
    auto connection = fixture.database.open();
    auto statement = connection->prepare("SELECT watched_folders_json FROM user_settings");
    ASSERT_TRUE(statement->step().value_or(false));
    EXPECT_EQ(statement->column_text(0).value_or(""), "[]");
}

TEST_F(SaveSettingsTest, MissingRowStopsBeforePolicyAndEvent) {
    execute("DELETE FROM user_settings");
    auto result = save_settings(fixture.context, UserSettings{});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "the database " + fixture.database.database_path().string() +
                                  " refused the change: Query returned no rows; everything is "
                                  "left as it was");
    EXPECT_FALSE(std::filesystem::exists(policy::policy_path(fixture.env)));
    EXPECT_TRUE(fixture.shell.events.empty());
    EXPECT_EQ(get_settings(fixture.context).error(), "Query returned no rows");
}

// The policy is changed before the row: a refused policy change leaves the settings as they were,
// so the pages never show what the collector was not told.
TEST_F(SaveSettingsTest, PoisonedPolicyLockLeavesTheRowAsItWas) {
    fixture.state.policy_lock.poison();
    auto settings = saved_copy();
    settings.deviceName = "changed";
    auto result = save_settings(fixture.context, settings);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "poisoned lock: another task failed inside");
    EXPECT_NE(saved_copy().deviceName, "changed");
    EXPECT_TRUE(fixture.shell.events.empty());
}

}  // namespace
}  // namespace torlu::commands
