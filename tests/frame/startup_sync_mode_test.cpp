#include "frame/startup/startup_sync_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cloud/protected_files.h"
#include "cloud/sign_in/browser_login.h"
#include "frame/startup/startup_deep_link.h"
#include "frame/status/sign_in_failure.h"
#include "platform/data_dir.h"
#include "policy/policy_file.h"
#include "sign_in_fixture.h"
#include "support/lock_holding_child.h"

namespace torlu {
namespace {

using testing::SignInFrame;

constexpr std::string_view kStateChangedToCloud =
    R"({"event":"torlu-state-changed","payload":{"syncMode":"pro_cloud"}})";
constexpr std::string_view kStateChangedToLocal =
    R"({"event":"torlu-state-changed","payload":{"syncMode":"local_only"}})";
constexpr std::string_view kSignInFailed = R"({"event":"torlu-sign-in-failed","payload":null})";

bool has(const std::vector<std::string>& events, std::string_view event) {
    return std::ranges::find(events, event) != events.end();
}

std::filesystem::path policy_of(const SignInFrame& f) {
    return policy::policy_path(f.cloud.env);
}

std::string policy_bytes(const SignInFrame& f) {
    return testing::CloudTestContext::file_bytes(policy_of(f));
}

std::vector<std::string> log_lines(const SignInFrame& f) {
    std::vector<std::string> lines;
    std::ifstream in(platform::app_data_dir(f.cloud.env) / "deep-link.log");
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// What a hand edit, or a sign-in whose policy step failed, leaves behind.
void set_policy_sync(SignInFrame& f, bool enabled) {
    auto policy = policy::load_policy(f.cloud.env);
    policy.cloud_sync_enabled = enabled;
    ASSERT_TRUE(policy::save_policy(f.cloud.env, policy));
}

// A browser sign-in completed through the link the browser hands over, as at a second launch.
void sign_in_through_the_browser(SignInFrame& f) {
    ASSERT_TRUE(cloud::begin_browser_login(f.context, "github"));
    run_deep_link_task(f.context, {"/usr/bin/torlu", SignInFrame::callback(f.opened_state())},
                       "single_instance");
    ASSERT_EQ(f.settings().syncMode, "pro_cloud");
}

// Closes whatever notice is kept, as the user would.
void close_notice(SignInFrame& f) {
    if (const auto shown = sign_in_notice(f.context)) {
        close_sign_in_notice(f.context, *shown);
    }
}

// Held until the holder is dropped, however long the steps before the bounded wait take.
std::shared_ptr<testing::LockHoldingChild> hold(const std::filesystem::path& lock) {
    return std::make_shared<testing::LockHoldingChild>(lock);
}

// Signed in, then signed out while another process keeps the policy locked: the user is signed
// out and cloud sync stays on.
void log_out_while_the_policy_is_locked(SignInFrame& f) {
    const auto holder = hold(policy::policy_lock_path(f.cloud.env));
    auto answer = f.invoke("logout_account", OrderedJson::object());
    ASSERT_FALSE(answer);
    EXPECT_TRUE(
        answer.error().starts_with("Signed out of TORLU, but cloud sync could not be turned off: "))
        << answer.error();
    ASSERT_EQ(f.settings().syncMode, "local_only");
    ASSERT_TRUE(f.cloud_sync());
}

// A sign-in whose policy step gave up on another process keeping the policy locked leaves cloud
// sync off; the next start, with the lock free, turns it on without a word, and the failure the
// sign-in kept is gone.
TEST(StartupSyncMode, ASignInWhosePolicyStepFailedIsPutRightAtTheNextStart) {
    SignInFrame f;
    set_policy_sync(f, false);
    {
        const auto holder = hold(policy::policy_lock_path(f.cloud.env));
        sign_in_through_the_browser(f);
    }
    ASSERT_FALSE(f.cloud_sync());
    ASSERT_TRUE(sign_in_notice(f.context));
    const auto logged = log_lines(f).size();
    f.take_log();

    resume_cloud_sync(f.context);
    EXPECT_TRUE(f.cloud_sync());
    const auto events = f.take_log();
    EXPECT_NE(std::ranges::find(events, kStateChangedToCloud), events.end());
    EXPECT_EQ(std::ranges::find(events, kSignInFailed), events.end());
    EXPECT_EQ(sign_in_notice(f.context), std::nullopt);
    EXPECT_EQ(log_lines(f).size(), logged) << "a success adds nothing to the log";
}

// A logout whose policy step was refused leaves the user signed out with cloud sync on; the next
// start, with the lock free, turns it off without a word. That settles it: the policy is then the
// user's own, as any local user's is.
TEST(StartupSyncMode, ALogoutWhosePolicyStepWasRefusedIsPutRightAtTheNextStart) {
    SignInFrame f;
    sign_in_through_the_browser(f);
    log_out_while_the_policy_is_locked(f);
    const auto logged = log_lines(f).size();
    f.take_log();

    resume_cloud_sync(f.context);
    EXPECT_FALSE(f.cloud_sync());
    const auto events = f.take_log();
    EXPECT_TRUE(has(events, kStateChangedToLocal));
    EXPECT_FALSE(has(events, kSignInFailed));
    EXPECT_EQ(sign_in_notice(f.context), std::nullopt);
    EXPECT_EQ(log_lines(f).size(), logged) << "a success adds nothing to the log";

    set_policy_sync(f, true);
    const std::string by_hand = policy_bytes(f);
    resume_cloud_sync(f.context);
    EXPECT_EQ(policy_bytes(f), by_hand);
    EXPECT_EQ(f.take_log(), std::vector<std::string>{});
}

// Only a policy out of step with the account is touched (an account with cloud sync whose policy
// says it is off, a logout's refused step), and only while no sign-in or logout holds the
// credentials: otherwise the file keeps every byte and nobody hears anything. A local user who
// never signed in keeps whatever the policy says.
TEST(StartupSyncMode, LeavesThePolicyAloneOtherwise) {
    struct Case {
        const char* name;
        std::function<void(SignInFrame&)> account;
        bool policy_on;
        bool credentials_busy;
    };
    const auto local = [](SignInFrame&) {};
    const auto signed_in = [](SignInFrame& f) { sign_in_through_the_browser(f); };
    const auto logout_refused = [](SignInFrame& f) {
        sign_in_through_the_browser(f);
        log_out_while_the_policy_is_locked(f);
    };
    const Case cases[] = {
        {"local-only use with sync off", local, false, false},
        {"local-only use with sync on", local, true, false},
        {"signed in with sync on already", signed_in, true, false},
        {"signed in while a logout holds the credential lock", signed_in, false, true},
        {"a refused logout's sync off already", logout_refused, false, false},
        {"a refused logout while a sign-in holds the credential lock", logout_refused, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignInFrame f;
        c.account(f);
        set_policy_sync(f, c.policy_on);
        const std::string before = policy_bytes(f);
        const auto logged = log_lines(f).size();
        close_notice(f);
        f.take_log();
        {
            const auto holder =
                c.credentials_busy ? hold(cloud::credential_lock_path(f.context)) : nullptr;
            resume_cloud_sync(f.context);
        }
        EXPECT_EQ(policy_bytes(f), before);
        EXPECT_EQ(f.take_log(), std::vector<std::string>{});
        EXPECT_EQ(sign_in_notice(f.context), std::nullopt);
        EXPECT_EQ(log_lines(f).size(), logged);
    }
}

// A local user who never signed in has no policy file until something writes one; its default
// follows the service address, which is set here, so it reads sync on. The start writes nothing.
TEST(StartupSyncMode, ALocalUserWithoutAPolicyFileGetsNone) {
    SignInFrame f;
    ASSERT_TRUE(f.cloud.env.get("ORVANE_CLOUD_SYNC_URL"));
    ASSERT_FALSE(std::filesystem::exists(policy_of(f)));
    ASSERT_TRUE(f.cloud_sync());

    resume_cloud_sync(f.context);
    EXPECT_FALSE(std::filesystem::exists(policy_of(f)));
    EXPECT_EQ(f.take_log(), std::vector<std::string>{});
    EXPECT_EQ(sign_in_notice(f.context), std::nullopt);
}

// Another process keeps the policy locked past the bound: the file stays as it was, and the user
// hears why cloud sync is still not as the account says, as a sign-in's or a logout's failed
// policy step is told: in deep-link.log and in the main window, brought forward. The step is
// tried again at the next start.
TEST(StartupSyncMode, APolicyStepThatFailsIsLoggedAndShown) {
    struct Case {
        const char* name;
        std::function<void(SignInFrame&)> account;
        std::string lead;
        bool sync_after;
    };
    const Case cases[] = {
        {"signed in with sync off",
         [](SignInFrame& f) {
             sign_in_through_the_browser(f);
             set_policy_sync(f, false);
         },
         "Signed in to TORLU, but cloud sync could not be turned on: ", true},
        {"signed out by a logout whose policy step was refused",
         [](SignInFrame& f) {
             sign_in_through_the_browser(f);
             log_out_while_the_policy_is_locked(f);
         },
         "Signed out of TORLU, but cloud sync could not be turned off: ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignInFrame f;
        c.account(f);
        const std::string before = policy_bytes(f);
        const auto logged = log_lines(f).size();
        ASSERT_TRUE(f.shell.find_window("main")->minimize());
        close_notice(f);
        f.take_log();

        {
            const auto holder = hold(policy::policy_lock_path(f.cloud.env));
            resume_cloud_sync(f.context);
            EXPECT_EQ(policy_bytes(f), before);
        }
        EXPECT_NE(f.cloud_sync(), c.sync_after);

        const auto shown = sign_in_notice(f.context);
        ASSERT_TRUE(shown);
        EXPECT_EQ(*shown, c.lead + "the collector policy file " + policy_of(f).string() +
                              ": still locked by another writer after 2000 ms; it is left as it "
                              "is");
        const auto lines = log_lines(f);
        ASSERT_EQ(lines.size(), logged + 1);
        EXPECT_EQ(lines.back(), "[" + std::to_string(f.cloud.clock.now_unix()) +
                                    "] startup: sync mode ERR: " + *shown);
        EXPECT_TRUE(has(f.take_log(), kSignInFailed));
        EXPECT_TRUE(f.shell.find_window("main")->visible());
        EXPECT_TRUE(f.shell.find_window("main")->focused());

        resume_cloud_sync(f.context);
        EXPECT_EQ(f.cloud_sync(), c.sync_after) << "put right once the lock is free";
    }
}

// A sign-in whose policy step failed keeps its failure for the main page until the page takes
// it. Once the step is put right (at the next start, by a later sign-in) or made moot (by a
// logout, even one whose own policy step fails) the kept failure goes, and the pages hear the
// sync mode, on which the main page closes the notice it shows.
TEST(StartupSyncMode, AKeptFailureGoesOnceItsStepIsPutRight) {
    struct Case {
        const char* name;
        bool mend;
        std::function<void(SignInFrame&)> put_right;
        std::string_view event;
    };
    const Case cases[] = {
        {"the next start", true, [](SignInFrame& f) { resume_cloud_sync(f.context); },
         kStateChangedToCloud},
        {"a later sign-in", true,
         [](SignInFrame& f) {
             EXPECT_TRUE(f.invoke("complete_pairing_code", {{"code", "AB2CD3"}}));
         },
         kStateChangedToCloud},
        {"a logout", false,
         [](SignInFrame& f) { EXPECT_FALSE(f.invoke("logout_account", OrderedJson::object())); },
         kStateChangedToLocal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignInFrame f;
        std::filesystem::create_directories(policy_of(f).parent_path());
        std::ofstream(policy_of(f)) << "{\"cloud_sync_enabled\": ";
        sign_in_through_the_browser(f);
        ASSERT_TRUE(has(f.take_log(), kSignInFailed)) << "a failure is kept";
        if (c.mend) {
            set_policy_sync(f, false);
        }

        c.put_right(f);
        EXPECT_TRUE(has(f.take_log(), c.event));
        EXPECT_EQ(sign_in_notice(f.context), std::nullopt);
    }
}

}  // namespace
}  // namespace torlu
