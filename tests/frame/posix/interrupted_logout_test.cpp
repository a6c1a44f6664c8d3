#include "frame/startup/interrupted_logout.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "cloud/protected_files.h"
#include "cloud/sign_in/browser_login.h"
#include "cloud/sign_in/owed_sync_off.h"
#include "cloud/sign_in/sign_in_completion.h"
#include "cloud/sign_in/sync_mode.h"
#include "frame/startup/leftover_temporaries.h"
#include "policy/policy_file.h"
#include "store/settings_row.h"
#include "support/cloud_test_context.h"
#include "support/lock_holding_child.h"

namespace torlu {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Where a logout running in a child process stops: it dies there as under `kill -9` (no
// destructor runs, the system closes its files and so releases its locks), or it pauses until
// told to go on. Set in the child only, just before its logout; read by the SQLite hooks there.
enum class Seam { none, before_the_move, before_the_commit, after_the_commit };
enum class AtSeam { die, pause };
struct ChildSeam {
    Seam seam = Seam::none;
    AtSeam action = AtSeam::die;
    int paused_fd = -1;  // written when paused
    int resume_fd = -1;  // read to go on
};
ChildSeam interrupted_child_seam;

void reach_seam() {
    if (interrupted_child_seam.action == AtSeam::die) {
        ::_exit(9);
    }
    char byte = 'x';
    (void)::write(interrupted_child_seam.paused_fd, &byte, 1);
    (void)::read(interrupted_child_seam.resume_fd, &byte, 1);
}

// The logout's statements are "BEGIN IMMEDIATE" (before the session files move), the settings
// UPDATE and "COMMIT" (the files have moved; the row is committed once that statement ends).
int interrupted_trace(unsigned type, void* /*context*/, void* statement, void* /*detail*/) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    const std::string_view text = sql != nullptr ? sql : "";
    const Seam seam = interrupted_child_seam.seam;
    const bool starts = type == SQLITE_TRACE_STMT;
    if ((starts && text == "BEGIN IMMEDIATE" && seam == Seam::before_the_move) ||
        (starts && text == "COMMIT" && seam == Seam::before_the_commit) ||
        (!starts && text == "COMMIT" && seam == Seam::after_the_commit)) {
        reach_seam();
    }
    return 0;
}

int interrupted_commit_refused(void* /*context*/) {
    return 1;  // the commit turns into a rollback and fails
}

int install_interrupted_hooks(sqlite3* db, char** /*error*/, const sqlite3_api_routines* /*api*/) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &interrupted_trace, nullptr);
    return SQLITE_OK;
}

int install_refused_commit(sqlite3* db, char** /*error*/, const sqlite3_api_routines* /*api*/) {
    sqlite3_commit_hook(db, &interrupted_commit_refused, nullptr);
    return SQLITE_OK;
}

using Entry = void (*)();

// A logout in a child process that meets `seam`; exits 0 when the logout answered at all.
pid_t start_logout_child(testing::CloudTestContext& t, ChildSeam seam, bool refuse_commit = false) {
    const pid_t child = ::fork();
    if (child == 0) {
        interrupted_child_seam = seam;
        sqlite3_auto_extension(reinterpret_cast<Entry>(&install_interrupted_hooks));
        if (refuse_commit) {
            sqlite3_auto_extension(reinterpret_cast<Entry>(&install_refused_commit));
        }
        (void)cloud::logout_account(t.context);
        ::_exit(0);
    }
    return child;
}

// The exit code, or 128 + the signal that ended it.
int wait_for(pid_t child) {
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Signed in through a pairing code, with a browser sign-in pending since; the files were last
// written two minutes ago, longer than the start-up sweep waits for a write to finish.
void sign_in(testing::CloudTestContext& t) {
    t.service.answer("/auth/token", 200,
                     R"({"token":"access-1","tenant_id":"tenant-1","email":"user@example.com",)"
                     R"("refresh_token":")" +
                         std::string(43, 'R') + R"(","expires_in":900,"hkdf_salt":"salt"})");
    auto settings = cloud::submit_pairing_code(t.context, "AB2CD3");
    ASSERT_TRUE(settings) << settings.error();
    ASSERT_TRUE(cloud::apply_sync_mode(t.context, *settings));
    ASSERT_TRUE(cloud::begin_browser_login(t.context, "github"));
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    fs::last_write_time(cloud::session_file_path(t.context), long_ago);
    fs::last_write_time(cloud::pending_login_path(t.context), long_ago);
}

std::optional<std::string> bytes_of(const fs::path& path) {
    if (!fs::exists(fs::symlink_status(path))) {
        return std::nullopt;
    }
    return testing::CloudTestContext::file_bytes(path);
}

struct Credentials {
    std::optional<std::string> session;
    std::optional<std::string> pending;
    bool row_names_account = false;
    bool anything_set_aside = false;
};

Credentials credentials_now(testing::CloudTestContext& t) {
    Credentials now;
    now.session = bytes_of(cloud::session_file_path(t.context));
    now.pending = bytes_of(cloud::pending_login_path(t.context));
    auto connection = t.database.open();
    EXPECT_TRUE(connection);
    if (connection) {
        now.row_names_account = store::row_names_account(*connection).value_or(false);
    }
    for (const auto& entry : fs::directory_iterator(t.database.database_folder())) {
        const std::string name = entry.path().filename().string();
        now.anything_set_aside |= name.ends_with(".set-aside") || name.starts_with(".tmp");
    }
    return now;
}

// What a start does first: sweep what interrupted writes left, settle an interrupted logout.
void start_again(testing::CloudTestContext& t) {
    remove_leftover_temporaries(t.database);
    settle_interrupted_logout(t.database);
}

// Killed anywhere in a logout, then started again: signed in with the session as it was, or
// signed out with no session file; never one without the other.
TEST(InterruptedLogout, AKillAnywhereLeavesTheAccountWholeAfterTheNextStart) {
    const struct {
        const char* name;
        Seam seam;  // none: killed from outside while the logout waits for the policy lock
        bool signed_in_after;
    } cases[] = {
        {"before the session files move", Seam::before_the_move, true},
        {"between the move and the commit", Seam::before_the_commit, true},
        {"right after the commit", Seam::after_the_commit, false},
        {"while waiting for the policy lock", Seam::none, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::CloudTestContext t;
        sign_in(t);
        const Credentials before = credentials_now(t);
        ASSERT_TRUE(before.session && before.pending && before.row_names_account);

        if (c.seam == Seam::none) {
            testing::LockHoldingChild policy_writer(policy::policy_lock_path(t.env));
            const pid_t child = start_logout_child(t, ChildSeam{});
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // The note that sync is owed off is the logout's last write before the policy's
            // lock: a kill before it ends could leave its temporary file, which only a later
            // start sweeps.
            while ((credentials_now(t).row_names_account || !cloud::sync_off_owed(t.context)) &&
                   std::chrono::steady_clock::now() < give_up) {
                std::this_thread::sleep_for(milliseconds(2));
            }
            ::kill(child, SIGKILL);
            EXPECT_EQ(wait_for(child), 128 + SIGKILL);
        } else {
            const pid_t child = start_logout_child(t, ChildSeam{.seam = c.seam});
            EXPECT_EQ(wait_for(child), 9) << "killed at the seam, not finished";
        }
        start_again(t);

        const Credentials after = credentials_now(t);
        EXPECT_EQ(after.row_names_account, c.signed_in_after);
        EXPECT_FALSE(after.anything_set_aside);
        if (c.signed_in_after) {
            EXPECT_EQ(after.session, before.session);
            EXPECT_EQ(after.pending, before.pending);
        } else {
            EXPECT_FALSE(after.session);
            EXPECT_FALSE(after.pending);
        }
    }
}

// A second launch (a browser link starts one) while a logout runs leaves the logout's files
// alone, whether the logout then finishes or fails.
TEST(InterruptedLogout, ASecondLaunchDuringALogoutTouchesNothing) {
    const struct {
        const char* name;
        bool commit_refused;
    } cases[] = {
        {"the logout finishes", false},
        {"the logout fails at its commit", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::CloudTestContext t;
        sign_in(t);
        const Credentials before = credentials_now(t);
        int paused[2];
        int resume[2];
        ASSERT_EQ(::pipe(paused), 0);
        ASSERT_EQ(::pipe(resume), 0);
        const pid_t child = start_logout_child(t,
                                               ChildSeam{.seam = Seam::before_the_commit,
                                                         .action = AtSeam::pause,
                                                         .paused_fd = paused[1],
                                                         .resume_fd = resume[0]},
                                               c.commit_refused);
        char byte = 0;
        ASSERT_EQ(::read(paused[0], &byte, 1), 1);

        start_again(t);
        const Credentials during = credentials_now(t);
        EXPECT_TRUE(during.anything_set_aside) << "still set aside, not swept";
        EXPECT_FALSE(during.session);

        ASSERT_EQ(::write(resume[1], "x", 1), 1);
        EXPECT_EQ(wait_for(child), 0);
        for (int fd : {paused[0], paused[1], resume[0], resume[1]}) {
            ::close(fd);
        }
        const Credentials after = credentials_now(t);
        EXPECT_FALSE(after.anything_set_aside);
        EXPECT_EQ(after.row_names_account, c.commit_refused);
        EXPECT_EQ(after.session, c.commit_refused ? before.session : std::nullopt);
        EXPECT_EQ(after.pending, c.commit_refused ? before.pending : std::nullopt);
    }
}

}  // namespace
}  // namespace torlu
