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
constexpr std::string_view kSignInFailed = R"({"event":"torlu-sign-in-failed","payload":null})";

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

// Held until the holder is dropped, however long the steps before the bounded wait take.
std::shared_ptr<testing::LockHoldingChild> hold(const std::filesystem::path& lock) {
    return std::make_shared<testing::LockHoldingChild>(lock);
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
    ASSERT_TRUE(take_sign_in_failure(f.context));
    const auto logged = log_lines(f).size();
    f.take_log();

    resume_cloud_sync(f.context);
    EXPECT_TRUE(f.cloud_sync());
    const auto events = f.take_log();
    EXPECT_NE(std::ranges::find(events, kStateChangedToCloud), events.end());
    EXPECT_EQ(std::ranges::find(events, kSignInFailed), events.end());
    EXPECT_EQ(take_sign_in_failure(f.context), std::nullopt);
    EXPECT_EQ(log_lines(f).size(), logged) << "a success adds nothing to the log";
}

// Only an account with cloud sync whose policy says it is off is touched, and only while no
// sign-in or logout holds the credentials: otherwise the file keeps every byte and nobody hears
// anything.
TEST(StartupSyncMode, LeavesThePolicyAloneOtherwise) {
    struct Case {
        const char* name;
        bool signed_in;
        bool policy_on;
        bool credentials_busy;
    };
    const Case cases[] = {
        {"local-only use with sync off", false, false, false},
        {"signed in with sync on already", true, true, false},
        {"signed in while a logout holds the credential lock", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignInFrame f;
        if (c.signed_in) {
            sign_in_through_the_browser(f);
        }
        set_policy_sync(f, c.policy_on);
        const std::string before = policy_bytes(f);
        const auto logged = log_lines(f).size();
        (void)take_sign_in_failure(f.context);
        f.take_log();
        {
            const auto holder =
                c.credentials_busy ? hold(cloud::credential_lock_path(f.context)) : nullptr;
            resume_cloud_sync(f.context);
        }
        EXPECT_EQ(policy_bytes(f), before);
        EXPECT_EQ(f.take_log(), std::vector<std::string>{});
        EXPECT_EQ(take_sign_in_failure(f.context), std::nullopt);
        EXPECT_EQ(log_lines(f).size(), logged);
    }
}

// Another process keeps the policy locked past the bound: the file stays as it was, and the user
// hears why cloud sync is still off as a sign-in's failed policy step is told: in deep-link.log
// and in the main window, brought forward.
TEST(StartupSyncMode, APolicyStepThatFailsIsLoggedAndShown) {
    SignInFrame f;
    sign_in_through_the_browser(f);
    set_policy_sync(f, false);
    const std::string before = policy_bytes(f);
    const auto logged = log_lines(f).size();
    ASSERT_TRUE(f.shell.find_window("main")->minimize());
    f.take_log();

    {
        const auto holder = hold(policy::policy_lock_path(f.cloud.env));
        resume_cloud_sync(f.context);
        EXPECT_EQ(policy_bytes(f), before);
    }
    EXPECT_FALSE(f.cloud_sync());

    const auto shown = take_sign_in_failure(f.context);
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->find(policy_of(f).string()), std::string::npos) << *shown;
    EXPECT_NE(shown->find("still locked by another writer after 2000 ms"), std::string::npos)
        << *shown;
    const auto lines = log_lines(f);
    ASSERT_EQ(lines.size(), logged + 1);
    EXPECT_EQ(lines.back(), "[" + std::to_string(f.cloud.clock.now_unix()) +
                                "] startup: sync mode ERR: " + *shown);
    const auto events = f.take_log();
    EXPECT_NE(std::ranges::find(events, kSignInFailed), events.end());
    EXPECT_TRUE(f.shell.find_window("main")->visible());
    EXPECT_TRUE(f.shell.find_window("main")->focused());
}

}  // namespace
}  // namespace torlu
