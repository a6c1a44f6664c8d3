#include <gtest/gtest.h>

#include <filesystem>

#include "frame/commands/command_glue.h"
#include "policy/policy_file.h"
#include "records/json.h"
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

// The pause is the row's own: a page saves its last copy of it, which may predate a pause or a
// resume made since, and the collector's state follows what the row keeps.
TEST_F(SaveSettingsTest, TheRowsPauseDrivesTheCollectorStateWhateverThePageSends) {
    struct Case {
        const char* stored_state;
        std::int64_t row_paused_until;
        std::int64_t page_paused_until;
        const char* expected_state;
    };
    const Case cases[] = {
        {"live", -1, 0, "paused"},   {"live", now + 60, 0, "paused"},
        {"paused", 0, -1, "live"},   {"paused", now, now + 60, "live"},
        {"paused", -5, -1, "live"},  {"shield", 0, -1, "shield"},
        {"shield", -1, 0, "paused"},
    };
    for (const auto& c : cases) {
        AppState state(fixture.clock.now_monotonic());
        ASSERT_TRUE(policy::change_policy(state, fixture.env, [&](policy::PolicyFile& p) {
            p.collector_state = policy::FileCollectorState::from_text(c.stored_state);
        }));
        execute("UPDATE user_settings SET capture_paused_until = " +
                std::to_string(c.row_paused_until));
        auto settings = saved_copy();
        settings.capturePausedUntil = c.page_paused_until;
        auto saved = save_settings(fixture.context, settings);
        ASSERT_TRUE(saved) << saved.error();
        EXPECT_EQ(saved->capturePausedUntil, c.row_paused_until);
        EXPECT_EQ(policy().collector_state.text(), c.expected_state)
            << c.stored_state << " " << c.row_paused_until;
    }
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
    EXPECT_EQ(result.error(), "Query returned no rows");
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
