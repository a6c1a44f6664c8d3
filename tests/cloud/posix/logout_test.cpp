#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <set>

#include "cloud/sign_in/browser_login.h"
#include "cloud/sign_in/sign_in_completion.h"
#include "cloud/sign_in/sync_mode.h"
#include "cloud/sign_in_fixture.h"
#include "records/json.h"
#include "support/small_disk.h"
#include "support/write_lock_holding_child.h"

namespace torlu::cloud {
namespace {

namespace fs = std::filesystem;

// What a logout changes: the two credential files, the names beside them, the settings row and
// cloud sync in the policy.
struct Kept {
    std::optional<std::string> session;
    std::optional<std::string> pending;
    std::set<std::string> names;
    UserSettings row;
    bool cloud_sync = false;
    bool operator==(const Kept&) const = default;
};

void PrintTo(const Kept& kept, std::ostream* out) {
    *out << "session " << (kept.session ? "kept" : "gone") << ", pending "
         << (kept.pending ? "kept" : "gone") << ", names";
    for (const auto& name : kept.names) {
        *out << ' ' << name;
    }
    *out << ", row " << to_compact_text(Json(kept.row)) << ", cloud sync " << kept.cloud_sync;
}

Kept kept_now(testing::CloudTestContext& t) {
    Kept kept;
    const auto read = [](const fs::path& path) -> std::optional<std::string> {
        if (!fs::exists(path)) {
            return std::nullopt;
        }
        return testing::CloudTestContext::file_bytes(path);
    };
    kept.session = read(session_file_path(t.context));
    kept.pending = read(pending_login_path(t.context));
    // SQLite's own files come and go with its connections.
    for (const auto& entry : fs::directory_iterator(session_file_path(t.context).parent_path())) {
        if (const std::string name = entry.path().filename().string();
            !name.starts_with("torlu.db")) {
            kept.names.insert(name);
        }
    }
    kept.row = store::get_settings(t.context).value_or(UserSettings{});
    kept.cloud_sync = policy::load_policy(t.env).cloud_sync_enabled;
    return kept;
}

// Signed in through a pairing code, with a browser sign-in pending since.
bool sign_in(testing::CloudTestContext& t) {
    t.service.answer("/auth/token", 200, SignInTest::token_answer());
    auto settings = submit_pairing_code(t.context, "AB2CD3");
    return settings && apply_sync_mode(t.context, *settings) &&
           begin_browser_login(t.context, "github") && fs::exists(session_file_path(t.context)) &&
           fs::exists(pending_login_path(t.context));
}

bool signed_out(testing::CloudTestContext& t) {
    const Kept after = kept_now(t);
    return !after.session && !after.pending && after.row.syncMode == "local_only" &&
           after.row.accountEmail.empty() && !after.cloud_sync &&
           std::ranges::none_of(after.names,
                                [](const std::string& name) { return name.starts_with(".tmp"); });
}

// The collector may hold the write lock longer than the logout waits: it then ends with the
// lock's error and nothing changed, and goes through once the lock is free.
TEST(Logout, ADatabaseLockedByAnotherProcessChangesNothing) {
    testing::CloudTestContext t;
    ASSERT_TRUE(sign_in(t));
    t.shell.events.clear();
    const Kept before = kept_now(t);
    ASSERT_EQ(before.row.syncMode, "pro_cloud");
    ASSERT_TRUE(before.cloud_sync);

    // Waits a fifth of a second rather than the program's five.
    store::Database impatient(t.env, std::chrono::milliseconds(200));
    Context context{t.env, t.clock, impatient, t.state, t.shell, t.opener, t.clipboard};
    context.cloud = &t.cloud;
    {
        testing::WriteLockHoldingChild collector(TORLU_WRITE_LOCK_PROBE, impatient.database_path(),
                                                 std::chrono::milliseconds(1500));
        EXPECT_EQ(logout_account(context).error(), "database is locked");
        EXPECT_EQ(kept_now(t), before);
        EXPECT_TRUE(t.shell.events.empty());
    }
    auto out = logout_account(context);
    ASSERT_TRUE(out) << out.error();
    EXPECT_TRUE(signed_out(t));
}

// A disk with no room left: the logout fails on the first write and puts everything back; with
// room again it goes through. Run in a child process on a small disk of its own, so the report
// comes as text on the standard error.
TEST(Logout, AFullDiskChangesNothing) {
    testing::TempDir dir;
    const fs::path small = dir / "small";
    fs::create_directories(small);
    const auto scenario = [&] {
        testing::CloudTestContext t;
        t.env.set("LOCALAPPDATA", (small / "appdata").string());
        t.env.set("ORVANE_TORLU_DB", (small / "db" / "torlu.db").string());
        fs::create_directories(small / "db");
        if (!sign_in(t)) {
            std::fprintf(stderr, "could not sign in on the small disk\n");
            return false;
        }
        // Another connection stays open, as the collector's does, so the database's shared
        // files exist already and the logout gets as far as its first write.
        auto collector = t.database.open();
        const Kept before = kept_now(t);
        testing::fill_disk(small / "filler");
        auto full = logout_account(t.context);
        if (full || full.error() != "No space left on device (os error 28)") {
            std::fprintf(stderr, "full disk: %s\n", full ? "signed out" : full.error().c_str());
            return false;
        }
        if (const Kept after = kept_now(t); after != before) {
            std::fprintf(stderr, "a failed logout changed the files, the row or the policy:\n%s\n",
                         ::testing::PrintToString(after).c_str());
            return false;
        }
        fs::remove(small / "filler");
        auto roomy = logout_account(t.context);
        if (!roomy || !signed_out(t)) {
            std::fprintf(stderr, "with room again: %s\n",
                         roomy ? "not signed out" : roomy.error().c_str());
            return false;
        }
        return true;
    };
    const auto outcome = testing::on_small_disk(small, "4m", scenario);
    if (!outcome) {
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root or user namespaces)";
    }
    EXPECT_EQ(*outcome, 0);
}

}  // namespace
}  // namespace torlu::cloud
