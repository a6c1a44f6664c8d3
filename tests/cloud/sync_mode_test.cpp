#include "cloud/sign_in/sync_mode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include "cloud/sign_in/browser_login.h"
#include "cloud/sign_in/sign_in_completion.h"
#include "records/json.h"
#include "sign_in_fixture.h"
#include "support/lock_holding_child.h"

namespace torlu::cloud {
namespace {

struct SyncModeTest : SignInTest {
    // The sync mode the settings row holds, as a sign-in or another process may have written it.
    void store_sync_mode(const std::string& mode) {
        auto connection = t.database.open();
        ASSERT_TRUE(connection) << connection.error();
        auto statement =
            connection->prepare("UPDATE user_settings SET sync_mode = ?1 WHERE id = 1");
        ASSERT_TRUE(statement) << statement.error();
        ASSERT_TRUE(statement->bind(1, std::string_view(mode)));
        ASSERT_TRUE(statement->run());
    }

    // Signed in through a pairing code, with a browser sign-in pending since.
    void sign_in() {
        answer_token(200, token_answer());
        ASSERT_TRUE(submit_pairing_code(context, "AB2CD3"));
        ASSERT_TRUE(apply_sync_mode(context, settings()));
        ASSERT_TRUE(begin_browser_login(context, "github"));
        t.shell.events.clear();
    }
    bool cloud_sync() const { return policy::load_policy(t.env).cloud_sync_enabled; }
};

TEST_F(SyncModeTest, LogoutForgetsTheAccountAndKeepsTheBackupKey) {
    sign_in();
    ASSERT_TRUE(cloud_sync());
    t.clock.advance(60);

    auto out = logout_account(context);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->syncMode, "local_only");
    EXPECT_EQ(out->accountEmail, "");
    EXPECT_EQ(out->tenantId, "");
    EXPECT_FALSE(out->zeroKnowledgeBackup);
    EXPECT_EQ(out->updatedAt, t.clock.now_unix());
    EXPECT_EQ(*out, settings());
    EXPECT_FALSE(exists(session_path()));
    EXPECT_FALSE(exists(pending_path()));
    EXPECT_TRUE(exists(backup_key_path(context, "tenant-1")));
    EXPECT_FALSE(cloud_sync());
    ASSERT_EQ(t.shell.events.size(), 1u);
    EXPECT_EQ(t.shell.events[0].first, "torlu-state-changed");
    EXPECT_EQ(t.shell.events[0].second, (Json{{"syncMode", "local_only"}}));

    // Signed out already: the same once more.
    auto again = logout_account(context);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->syncMode, "local_only");
    EXPECT_EQ(t.shell.events.size(), 2u);
}

// The session file goes first: when it cannot, the account stays named, so the row never says
// "signed out" while a live session is still on disk. A database that cannot be reached stops
// the logout before the files go.
TEST_F(SyncModeTest, ALogoutThatCannotFinishKeepsTheAccountAndTheSession) {
#ifdef _WIN32
    GTEST_SKIP() << "mingw-w64's std::filesystem makes no symbolic links, which this test plants";
#endif
    const std::string database = t.database.database_path().string();
    const struct {
        const char* name;
        std::function<void()> block;
        std::function<void()> unblock;
        std::string error_start;
        bool session_file_left;
    } cases[] = {
        {"a folder where the session file goes",
         [&] {
             std::filesystem::remove(session_path());
             std::filesystem::create_directories(session_path() / "inside");
         },
         [] {}, "Could not remove the saved TORLU cloud session", false},
        {"a database that cannot be opened",
         [&] {
             // A link to itself beside the credential files: they stay where they are, the
             // database does not open.
             const auto loop = session_path().parent_path() / "loop.db";
             std::filesystem::create_symlink("loop.db", loop);
             t.env.set("ORVANE_TORLU_DB", loop.string());
         },
         [&] { t.env.set("ORVANE_TORLU_DB", database); },
         "the database " + (session_path().parent_path() / "loop.db").string() +
             " refused the change: unable to open database file",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sign_in();
        const UserSettings before = settings();
        ASSERT_EQ(before.syncMode, "pro_cloud");
        c.block();

        auto out = logout_account(context);
        c.unblock();
        ASSERT_FALSE(out);
        EXPECT_TRUE(out.error().starts_with(c.error_start)) << out.error();
        EXPECT_EQ(settings(), before);
        EXPECT_EQ(std::filesystem::is_regular_file(session_path()), c.session_file_left);
        EXPECT_TRUE(exists(pending_path())) << "the pending file is not tried after the session";
        EXPECT_TRUE(cloud_sync());
        EXPECT_TRUE(t.shell.events.empty());
        std::filesystem::remove_all(session_path());
    }
}

TEST_F(SyncModeTest, LogoutWaitsForTheCredentialLockAndGivesUpUntouched) {
    sign_in();
    const std::string session = bytes(session_path());
    const UserSettings before = settings();
    {
        testing::LockHoldingChild holder(credential_lock_path(context));
        EXPECT_EQ(logout_account(context).error(), kCredentialsBusy);
    }
    EXPECT_EQ(bytes(session_path()), session);
    EXPECT_EQ(settings(), before);
    EXPECT_TRUE(cloud_sync());
    EXPECT_TRUE(t.shell.events.empty());

    testing::LockHoldingChild brief(credential_lock_path(context));
    auto logout = std::async(std::launch::async, [&] { return logout_account(context); });
    EXPECT_EQ(logout.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "nothing happens while the lock is held";
    brief.release();
    EXPECT_TRUE(logout.get()) << "a holder that lets go while the logout waits is waited for";
}

// The policy changes only after the row is committed: a policy lock left poisoned by a failed
// task stops the policy change, not the logout, and the pages hear of it all the same.
TEST_F(SyncModeTest, APoisonedPolicyLockStillSignsOut) {
    sign_in();
    t.state.policy_lock.poison();
    EXPECT_EQ(logout_account(context).error(), "poisoned lock: another task failed inside");
    EXPECT_FALSE(exists(session_path()));
    EXPECT_FALSE(exists(pending_path()));
    EXPECT_EQ(settings().syncMode, "local_only");
    EXPECT_EQ(settings().accountEmail, "");
    EXPECT_TRUE(cloud_sync()) << "the policy is left as it was";
    ASSERT_EQ(t.shell.events.size(), 1u);
    EXPECT_EQ(t.shell.events[0].second, (Json{{"syncMode", "local_only"}}));
    for (const auto& entry : std::filesystem::directory_iterator(session_path().parent_path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with(".tmp") || name.ends_with(".set-aside")) << name;
    }
}

// A logout that took its turn between a sign-in's stored account and its policy step: the policy
// and the pages follow the row, signed out, not the sign-in's settings.
TEST_F(SyncModeTest, ALogoutThatWentFirstIsKept) {
    ASSERT_TRUE(logout_account(context));
    t.shell.events.clear();
    UserSettings signed_in;
    signed_in.syncMode = "pro_cloud";
    ASSERT_TRUE(apply_sync_mode(context, signed_in));
    EXPECT_FALSE(cloud_sync());
    ASSERT_EQ(t.shell.events.size(), 1u);
    EXPECT_EQ(t.shell.events[0].second, (Json{{"syncMode", "local_only"}}));
}

TEST_F(SyncModeTest, TheSyncModeSwitchesCloudSyncOnlyForTheExactWord) {
    const struct {
        const char* mode;
        bool cloud_sync;
    } cases[] = {
        {"pro_cloud", true},   {"local_only", false}, {"PRO_CLOUD", false},
        {" pro_cloud", false}, {"", false},
    };
    for (const auto& c : cases) {
        UserSettings given;
        given.syncMode = c.mode;
        store_sync_mode(c.mode);
        t.shell.events.clear();
        ASSERT_TRUE(apply_sync_mode(context, given)) << c.mode;
        EXPECT_EQ(cloud_sync(), c.cloud_sync) << c.mode;
        ASSERT_EQ(t.shell.events.size(), 1u);
        EXPECT_EQ(t.shell.events[0].second, (Json{{"syncMode", c.mode}}));
    }
    store_sync_mode("pro_cloud");
    t.shell.events.clear();
    t.state.policy_lock.poison();
    UserSettings linked;
    linked.syncMode = "pro_cloud";
    EXPECT_EQ(apply_sync_mode(context, linked).error(),
              "poisoned lock: another task failed inside");
    ASSERT_EQ(t.shell.events.size(), 1u) << "the sign-in is stored: the pages hear of it";
    EXPECT_EQ(t.shell.events[0].second, (Json{{"syncMode", "pro_cloud"}}));
}

}  // namespace
}  // namespace torlu::cloud
