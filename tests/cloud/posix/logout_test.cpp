#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <thread>

#include "cloud/sign_in/browser_login.h"
#include "cloud/sign_in/sign_in_completion.h"
#include "cloud/sign_in/sync_mode.h"
#include "cloud/sign_in_fixture.h"
#include "records/json.h"
#include "support/lock_holding_child.h"
#include "support/posix/unprivileged_user.h"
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
        EXPECT_EQ(logout_account(context).error(),
                  "the database " + impatient.database_path().string() +
                      " refused the change: database is locked; everything is left as it was");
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
        const std::string refused = "the database " + t.database.database_path().string() +
                                    " refused the change: database or disk is full; everything "
                                    "is left as it was";
        if (full || full.error() != refused) {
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

// What a logout that signed out but could not turn cloud sync off answers starts with; the
// policy file is named once, after it or in the reason.
constexpr std::string_view kPolicyFailureStart =
    "Signed out of TORLU, but cloud sync could not be turned off: the collector policy file ";

std::size_t times_named(const std::string& text, const std::string& path) {
    std::size_t count = 0;
    for (auto at = text.find(path); at != std::string::npos; at = text.find(path, at + 1)) {
        ++count;
    }
    return count;
}

// The user can always sign out: a policy file that cannot be read, is too large to be one or is
// not a file at all is left as it is, and the answer names it once; the session is gone all the
// same, and the pages hear of it.
TEST(Logout, ABrokenPolicyFileStillSignsOutAndNamesTheFile) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        std::string reason;
    } cases[] = {
        {"no permission at all", [](const fs::path& p) { fs::permissions(p, fs::perms::none); },
         "Permission denied (os error 13); it is left as it is"},
        {"read-only", [](const fs::path& p) { fs::permissions(p, fs::perms::owner_read); },
         "Permission denied (os error 13); it is left as it is"},
        {"over 1 MiB",
         [](const fs::path& p) {
             std::ofstream(p, std::ios::app) << std::string((1 << 20) + 1, ' ');
         },
         "is larger than 1 MiB; it is left as it is"},
        {"a folder in its place",
         [](const fs::path& p) {
             fs::remove(p);
             fs::create_directories(p / "inside");
         },
         "is not a regular file; it is left as it is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::CloudTestContext t;
        ASSERT_TRUE(sign_in(t));
        t.shell.events.clear();
        const fs::path policy = policy::policy_path(t.env);
        c.spoil(policy);
        const auto policy_type = fs::symlink_status(policy).type();
        const auto policy_size = fs::is_regular_file(policy) ? fs::file_size(policy) : 0;

        const int exit_code = testing::as_unprivileged_user(t.dir.path(), [&] {
            auto out = logout_account(t.context);
            if (out || !out.error().starts_with(kPolicyFailureStart) ||
                !out.error().ends_with(c.reason) ||
                times_named(out.error(), policy.string()) != 1 ||
                t.shell.events != decltype(t.shell.events){
                                      {"torlu-state-changed", Json{{"syncMode", "local_only"}}}}) {
                std::fprintf(stderr, "logout answered: %s\n",
                             out ? "signed out" : out.error().c_str());
                return false;
            }
            return true;
        });
        EXPECT_EQ(exit_code, 0);
        const Kept after = kept_now(t);
        EXPECT_FALSE(after.session);
        EXPECT_FALSE(after.pending);
        EXPECT_EQ(after.row.syncMode, "local_only");
        EXPECT_EQ(after.row.accountEmail, "");
        EXPECT_EQ(after.names,
                  (std::set<std::string>{"auth-session.lock", "cloud-sync-off.pending",
                                         backup_key_path(t.context, "tenant-1").filename()}))
            << "nothing set aside is left; the policy step is owed to the next start";
        EXPECT_EQ(fs::symlink_status(policy).type(), policy_type) << "left as it is";
        if (fs::is_regular_file(policy)) {
            EXPECT_EQ(fs::file_size(policy), policy_size);
        }
    }
}

// Another process keeps the policy locked (a second program changing it, a stuck collector):
// the logout waits for it no longer than for the credential lock, and never with the database
// locked, so a collector writing meanwhile goes through within its own busy timeout.
TEST(Logout, APolicyLockedElsewhereHoldsUpNoWriterOfTheDatabase) {
    testing::CloudTestContext t;
    ASSERT_TRUE(sign_in(t));
    t.shell.events.clear();
    testing::LockHoldingChild other_writer(policy::policy_lock_path(t.env));
    auto logout = std::async(std::launch::async, [&] { return logout_account(t.context); });

    // The collector's own connection, with its busy timeout.
    sqlite3* collector = nullptr;
    ASSERT_EQ(sqlite3_open_v2(t.database.database_path().c_str(), &collector, SQLITE_OPEN_READWRITE,
                              nullptr),
              SQLITE_OK);
    sqlite3_busy_timeout(collector, 5000);
    // The session has moved: the logout is in its transaction or past it, at the policy.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fs::exists(session_file_path(t.context)) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(logout.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the logout should still be waiting for the policy";
    char* error = nullptr;
    const int inserted = sqlite3_exec(collector,
                                      "INSERT INTO raw_events (event_id, ts_utc, source_hook, "
                                      "app_name) VALUES ('during-logout', 1700000000, 'window', "
                                      "'editor')",
                                      nullptr, nullptr, &error);
    EXPECT_EQ(inserted, SQLITE_OK) << (error != nullptr ? error : "");
    sqlite3_free(error);
    EXPECT_EQ(logout.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the insert went through while the logout still waited";
    sqlite3_close(collector);

    auto out = logout.get();
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), std::string(kPolicyFailureStart) + policy::policy_path(t.env).string() +
                               ": still locked by another writer after 2000 ms; it is left as "
                               "it is");
    const Kept after = kept_now(t);
    EXPECT_FALSE(after.session);
    EXPECT_FALSE(after.pending);
    EXPECT_EQ(after.row.syncMode, "local_only");
    EXPECT_TRUE(after.cloud_sync) << "the policy is the other writer's until it lets go";
    ASSERT_EQ(t.shell.events.size(), 1u) << "the pages hear of the logout all the same";
    EXPECT_EQ(t.shell.events[0].second, (Json{{"syncMode", "local_only"}}));
}

}  // namespace
}  // namespace torlu::cloud
