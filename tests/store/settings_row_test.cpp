/*
 * Checks how the single user_settings row is read back: seeded defaults on a fresh row, fallbacks
 * when stored JSON lists or the threshold are odd, a hard error when a column holds the wrong
 * SQLite type, and row_names_account's rule for whether the row still names an account.
 * SettingsFixture supplies saved_copy, execute and the database, and each test edits the row with
 * plain SQL before reading it.
 */
#include "store/settings_row.h"

#include <gtest/gtest.h>

#include "support/settings_fixture.h"

namespace torlu::store {
namespace {

using SettingsRowTest = testing::SettingsFixture;

TEST_F(SettingsRowTest, FreshRowReadsTheSeededDefaults) {
    auto settings = saved_copy();
    // 65.0 is the seeded threshold; the bucket tests fall back to the same value.
    EXPECT_EQ(settings.briefThreshold, 65.0);
    EXPECT_EQ(settings.syncMode, "local_only");
    EXPECT_EQ(settings.deviceName, "TEST-PC");
    EXPECT_EQ(settings.watchedFolders,
              std::vector<std::string>{(fixture.dir / "profile" / "Desktop").string()});
}

TEST_F(SettingsRowTest, ReadFallsBackForUnreadableListsAndIntegerThreshold) {
    // Each list falls back its own way: 'not json' gives an empty list, padded text with
    // duplicates is kept as written, and '[1]' (not strings) brings back the seeded default folder
    // instead of an empty list; the integer 70 reads as 70.0.
    execute(
        "UPDATE user_settings SET blocked_apps_json = 'not json', blocked_domains_json = "
        "' [\"a\", \"a\"] ', watched_folders_json = '[1]', brief_threshold = 70");
    auto settings = saved_copy();
    EXPECT_TRUE(settings.blockedApps.empty());
    EXPECT_EQ(settings.blockedDomains, (std::vector<std::string>{"a", "a"}));
    EXPECT_EQ(settings.watchedFolders.size(), 1u);  // the defaults
    EXPECT_EQ(settings.briefThreshold, 70.0);
}

TEST_F(SettingsRowTest, WrongColumnTypeFailsTheRead) {
    // X'41' is a one-byte blob where text is expected, so the whole read fails instead of falling
    // back; the message gives the column's index and name.
    execute("UPDATE user_settings SET device_name = X'41'");
    auto settings = get_settings(fixture.context);
    ASSERT_FALSE(settings);
    EXPECT_EQ(settings.error(), "Invalid column type Blob at index: 10, name: device_name");
}

// What decides, after an interrupted logout, whether the session set aside goes back: any of the
// three account columns still naming an account.
TEST_F(SettingsRowTest, TheRowNamesAnAccountWhileAnyAccountColumnDoes) {
    // pro_cloud alone names an account even with both account fields empty, but the comparison is
    // case sensitive, so 'PRO_CLOUD' does not.
    const struct {
        const char* update;
        bool names;
    } cases[] = {
        {"sync_mode = 'local_only', account_email = '', tenant_id = ''", false},
        {"sync_mode = 'pro_cloud', account_email = 'a@b.c', tenant_id = 't'", true},
        {"sync_mode = 'pro_cloud', account_email = '', tenant_id = ''", true},
        {"sync_mode = 'local_only', account_email = 'a@b.c', tenant_id = ''", true},
        {"sync_mode = 'local_only', account_email = '', tenant_id = 't'", true},
        {"sync_mode = 'PRO_CLOUD', account_email = '', tenant_id = ''", false},
    };
    for (const auto& c : cases) {
        execute(std::string("UPDATE user_settings SET ") + c.update);
        auto connection = fixture.database.open();
        ASSERT_TRUE(connection);
        auto names = row_names_account(*connection);
        ASSERT_TRUE(names) << names.error();
        EXPECT_EQ(*names, c.names) << c.update;
    }
    // With no row at all the answer is false, not an error.
    execute("DELETE FROM user_settings");
    auto connection = fixture.database.open();
    ASSERT_TRUE(connection);
    EXPECT_EQ(row_names_account(*connection), false) << "no row names no account";
}

}  // namespace
}  // namespace torlu::store
