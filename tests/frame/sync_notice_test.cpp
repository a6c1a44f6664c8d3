#include <gtest/gtest.h>

#include <string>

#include "frame/commands/command_glue.h"
#include "frame/status/sign_in_failure.h"
#include "policy/policy_file.h"
#include "records/json.h"
#include "support/settings_fixture.h"

namespace torlu::commands {
namespace {

constexpr const char* kNotTurnedOff =
    "Signed out of TORLU, but cloud sync could not be turned off: the collector policy file is "
    "locked";

// A logout whose last step could not turn cloud sync off keeps its notice on screen; a settings
// save or the Vault's switch that turns sync off puts that step right, and the notice goes.
class SyncNoticeTest : public testing::SettingsFixture {
  protected:
    SyncNoticeTest() {
        AppState state(fixture.clock.now_monotonic());
        EXPECT_TRUE(policy::change_policy(
            state, fixture.env, [](policy::PolicyFile& p) { p.cloud_sync_enabled = true; }));
        announce_sign_in_trouble(fixture.context, kNotTurnedOff);
        fixture.shell.events.clear();
    }

    bool told_sync_mode(const std::string& mode) {
        for (const auto& [event, payload] : fixture.shell.events) {
            if (event == "torlu-state-changed" && payload == Json{{"syncMode", mode}}) {
                return true;
            }
        }
        return false;
    }

    bool sync_enabled() { return policy::load_policy(fixture.env).cloud_sync_enabled; }
};

TEST_F(SyncNoticeTest, ASaveThatTurnsSyncOffClosesTheNotice) {
    ASSERT_TRUE(glue::save_settings(fixture.context, saved_copy()));
    EXPECT_FALSE(sync_enabled());
    EXPECT_TRUE(told_sync_mode("local_only"));
    EXPECT_EQ(sign_in_notice(fixture.context), std::nullopt);

    // A save that leaves the setting as it was has nothing to close.
    announce_sign_in_trouble(fixture.context, "Sign-in failed: expired");
    fixture.shell.events.clear();
    ASSERT_TRUE(glue::save_settings(fixture.context, saved_copy()));
    EXPECT_FALSE(told_sync_mode("local_only"));
    EXPECT_EQ(sign_in_notice(fixture.context), "Sign-in failed: expired");
}

TEST_F(SyncNoticeTest, TheVaultsSwitchClosesTheNoticeOnlyWhereItMatchesTheAccount) {
    ASSERT_TRUE(glue::update_vault_policy(fixture.context, {{"cloudSyncEnabled", false}}));
    EXPECT_FALSE(sync_enabled());
    EXPECT_TRUE(told_sync_mode("local_only"));
    EXPECT_EQ(sign_in_notice(fixture.context), std::nullopt);

    // Signed in with cloud sync, turning it off is the user's choice, which a notice that sync
    // could not be turned on does not settle.
    execute("UPDATE user_settings SET sync_mode = 'pro_cloud'");
    ASSERT_TRUE(glue::update_vault_policy(fixture.context, {{"cloudSyncEnabled", true}}));
    EXPECT_TRUE(told_sync_mode("pro_cloud"));
    announce_sign_in_trouble(fixture.context,
                             "Signed in to TORLU, but cloud sync could not be "
                             "turned on");
    fixture.shell.events.clear();
    ASSERT_TRUE(glue::update_vault_policy(fixture.context, {{"cloudSyncEnabled", false}}));
    EXPECT_FALSE(told_sync_mode("pro_cloud"));
    EXPECT_TRUE(sign_in_notice(fixture.context).has_value());
}

}  // namespace
}  // namespace torlu::commands
