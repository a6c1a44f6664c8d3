/*
 * Drives the sign-in commands end to end through SignInFrame's dispatcher against the fake cloud
 * service. Each test checks the answer, the stored settings row, the policy file's cloud sync flag
 * and the events the pages receive. The two commands that finish a sign-in, the pairing code and
 * the browser callback, are both run through kFinishers, so each policy failure is checked for
 * both. A logout dispatched while a slow token exchange is still under way is checked to take
 * effect after that sign-in ends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "cloud/protected_files.h"
#include "records/json_form.h"
#include "sign_in_fixture.h"
#include "support/comes_true_within.h"
#include "support/lock_holding_child.h"

namespace torlu {
namespace {

using testing::SignInFrame;
using namespace std::chrono_literals;

TEST(SignInCommands, APairingCodeSignsInThenTurnsCloudSyncOn) {
    SignInFrame f;
    // The code is accepted in lowercase here; the second call below, with only five characters, is
    // refused before any event is sent.
    auto answer = f.invoke("complete_pairing_code", {{"code", "ab2cd3"}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ((*answer)["syncMode"], "pro_cloud");
    EXPECT_EQ((*answer)["accountEmail"], "user@example.com");
    // The answer must be the same JSON as the row read back through the store, so the page gets
    // exactly what was stored.
    EXPECT_EQ(*answer, to_ordered_json(f.settings()));
    EXPECT_TRUE(f.cloud_sync());
    EXPECT_EQ(f.take_log(),
              (std::vector<std::string>{
                  R"({"event":"torlu-state-changed","payload":{"syncMode":"pro_cloud"}})"}));

    auto refused = f.invoke("complete_pairing_code", {{"code", "AB2CD"}});
    EXPECT_EQ(refused.error(), "Enter the 6-character code shown in your browser");
    EXPECT_TRUE(f.take_log().empty());
}

TEST(SignInCommands, TheBrowserSignInRunsFromTheOpenedAddressToTheCallback) {
    SignInFrame f;
    // Starting a browser sign-in only hands back the service's base address: the row stays
    // local_only, no policy file appears and no event is sent.
    auto started = f.invoke("start_browser_login", {{"provider", "github"}});
    ASSERT_TRUE(started) << started.error();
    EXPECT_EQ(*started, f.cloud.service.base_url());
    EXPECT_EQ(f.settings().syncMode, "local_only");
    EXPECT_FALSE(std::filesystem::exists(policy::policy_path(f.cloud.env)));
    EXPECT_TRUE(f.take_log().empty());

    // The callback must carry the state the browser was sent off with; opened_state reads it back
    // from the last address given to the opener.
    auto finished = f.invoke("complete_auth_callback",
                             {{"deepLinkUrl", SignInFrame::callback(f.opened_state())}});
    ASSERT_TRUE(finished) << finished.error();
    EXPECT_EQ((*finished)["syncMode"], "pro_cloud");
    EXPECT_TRUE(f.cloud_sync());
    // entry_threads collects the thread of each shell entry since the last take_log, so one entry
    // recorded off the test thread shows the work ran on a worker.
    ASSERT_EQ(f.entry_threads.size(), 1u);
    EXPECT_NE(f.entry_threads[0], std::this_thread::get_id()) << "the work ran on a worker";
    EXPECT_EQ(f.take_log(),
              (std::vector<std::string>{
                  R"({"event":"torlu-state-changed","payload":{"syncMode":"pro_cloud"}})"}));

    // A link with the right scheme but no callback path is refused as invalid.
    auto wrong = f.invoke("complete_auth_callback", {{"deepLinkUrl", "orvane-torlu://auth/x"}});
    EXPECT_EQ(wrong.error(), "Invalid TORLU desktop callback");
}

// The two commands that finish a sign-in, each from a signed-out or signed-in start.
const struct {
    const char* command;
    // Runs the command on the given frame and returns its answer, so the same checks apply to both
    // ways of finishing.
    CommandAnswer (*finish)(SignInFrame&);
} kFinishers[] = {
    {"complete_pairing_code",
     [](SignInFrame& f) {
         return f.invoke("complete_pairing_code", {{"code", "AB2CD3"}});
     }},
    {"complete_auth_callback",
     [](SignInFrame& f) {
         // The callback is only answered for a pending request, so the browser login is started
         // first and its state is reused.
         EXPECT_TRUE(f.invoke("start_browser_login", {{"provider", "github"}}));
         return f.invoke("complete_auth_callback",
                         {{"deepLinkUrl", SignInFrame::callback(f.opened_state())}});
     }},
};

// Both policy failures start with this text; the caller appends the file's path and the reason, so
// the path is named once.
constexpr std::string_view kSignedInButNoCloudSync =
    "Signed in to TORLU, but cloud sync could not be turned on: the collector policy file ";

// The sign-in is stored before the policy step: when the policy cannot follow, the answer says
// the user is signed in and names the policy file once, and the pages hear of the account.
void expect_signed_in_without_cloud_sync(SignInFrame& f, const CommandAnswer& answer,
                                         const std::string& reason) {
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), std::string(kSignedInButNoCloudSync) + reason);
    // The state-changed event is still sent: the row already says pro_cloud when the policy step
    // fails.
    EXPECT_EQ(f.take_log(),
              (std::vector<std::string>{
                  R"({"event":"torlu-state-changed","payload":{"syncMode":"pro_cloud"}})"}));
    EXPECT_EQ(f.settings().syncMode, "pro_cloud");
    EXPECT_EQ(f.settings().accountEmail, "user@example.com");
    // The session file is written before the policy step, so it exists even though the command
    // failed.
    EXPECT_TRUE(std::filesystem::exists(cloud::session_file_path(f.context)));
}

TEST(SignInCommands, APolicyFileThatCannotBeWrittenLeavesTheUserSignedInAndSaysSo) {
    for (const auto& finisher : kFinishers) {
        SCOPED_TRACE(finisher.command);
        SignInFrame f;
        const auto policy = policy::policy_path(f.cloud.env);
        // A directory at the policy path makes it not a regular file; the failed write must leave
        // the directory in place.
        std::filesystem::create_directories(policy / "in-the-way");
        auto answer = finisher.finish(f);
        expect_signed_in_without_cloud_sync(
            f, answer, policy.string() + " is not a regular file; it is left as it is");
        EXPECT_TRUE(std::filesystem::is_directory(policy / "in-the-way")) << "left as it is";
    }
}

// Another process keeps the policy locked: the sign-in waits for it as long as a logout does,
// not until it lets go.
TEST(SignInCommands, APolicyLockedElsewhereEndsTheWaitWithTheAnswer) {
    SignInFrame f;
    const auto policy = policy::policy_path(f.cloud.env);
    std::filesystem::create_directories(policy.parent_path());
    // The child process holds the policy lock for the whole loop, so both finishers meet the same
    // held lock and each gives up after the 2000 ms bound.
    testing::LockHoldingChild other_writer(policy::policy_lock_path(f.cloud.env));
    for (const auto& finisher : kFinishers) {
        SCOPED_TRACE(finisher.command);
        auto answer = finisher.finish(f);
        expect_signed_in_without_cloud_sync(
            f, answer,
            policy.string() +
                ": still locked by another writer after 2000 ms; it is left as it is");
        EXPECT_FALSE(std::filesystem::exists(policy)) << "the other writer's until it lets go";
    }
}

TEST(SignInCommands, LogoutReturnsToLocalOnly) {
    SignInFrame f;
    // Signing in first gives the logout a session file and cloud sync to turn off; the log is
    // drained so only the logout's event is checked.
    ASSERT_TRUE(f.invoke("complete_pairing_code", {{"code", "AB2CD3"}}));
    f.take_log();
    auto answer = f.invoke("logout_account", OrderedJson::object());
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ((*answer)["syncMode"], "local_only");
    EXPECT_FALSE(f.cloud_sync());
    EXPECT_FALSE(std::filesystem::exists(cloud::session_file_path(f.context)));
    EXPECT_EQ(f.take_log(),
              (std::vector<std::string>{
                  R"({"event":"torlu-state-changed","payload":{"syncMode":"local_only"}})"}));
}

// A logout asked while a sign-in's exchange waits on the service, for longer than the credential
// lock's own bound, goes through once the sign-in is done, without being asked again: the user
// ends signed out, with cloud sync off, and the pages last hear "local_only".
TEST(SignInCommands, ALogoutAskedDuringASignInGoesThroughOnceItIsDone) {
    SignInFrame f;
    ASSERT_TRUE(f.invoke("complete_pairing_code", {{"code", "AB2CD3"}}));
    // From here on token exchanges are answered after 3 s, and the sign-in is sent without waiting
    // so the test thread can ask for a logout meanwhile.
    f.answer_tokens_after(3s, SignInFrame::token_answer("access-2", 'S'));
    auto signed_in = SignInFrame::send(f.dispatcher, "complete_pairing_code", {{"code", "EF4GH5"}});
    (void)testing::comes_true_within(5s, [&] { return f.token_requests() >= 2; });
    ASSERT_EQ(f.token_requests(), 2u) << "the sign-in ended before its exchange: "
                                      << (signed_in.wait_for(0s) == std::future_status::ready
                                              ? to_compact_text(Json(signed_in.get().error()))
                                              : "it is still under way");
    f.take_log();

    auto logout = f.invoke("logout_account", OrderedJson::object());
    ASSERT_TRUE(logout) << logout.error();
    EXPECT_EQ((*logout)["syncMode"], "local_only");
    // The sign-in itself still succeeds once its exchange returns, yet the row, the session file
    // and the policy all end signed out.
    auto sign_in_answer = signed_in.get();
    EXPECT_TRUE(sign_in_answer) << sign_in_answer.error();
    EXPECT_EQ(f.settings().syncMode, "local_only");
    EXPECT_FALSE(std::filesystem::exists(cloud::session_file_path(f.context)));
    EXPECT_FALSE(f.cloud_sync());
    const auto log = f.take_log();
    ASSERT_FALSE(log.empty());
    // Only the last event is checked, since the sign-in's own event may come before the logout's.
    EXPECT_EQ(log.back(), R"({"event":"torlu-state-changed","payload":{"syncMode":"local_only"}})");
}

}  // namespace
}  // namespace torlu
