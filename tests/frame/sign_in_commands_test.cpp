#include <gtest/gtest.h>

#include "cloud/protected_files.h"
#include "records/json_form.h"
#include "sign_in_fixture.h"

namespace torlu {
namespace {

using testing::SignInFrame;

TEST(SignInCommands, APairingCodeSignsInThenTurnsCloudSyncOn) {
    SignInFrame f;
    auto answer = f.invoke("complete_pairing_code", {{"code", "ab2cd3"}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ((*answer)["syncMode"], "pro_cloud");
    EXPECT_EQ((*answer)["accountEmail"], "user@example.com");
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
    auto started = f.invoke("start_browser_login", {{"provider", "github"}});
    ASSERT_TRUE(started) << started.error();
    EXPECT_EQ(*started, f.cloud.service.base_url());
    EXPECT_EQ(f.settings().syncMode, "local_only");
    EXPECT_FALSE(std::filesystem::exists(policy::policy_path(f.cloud.env)));
    EXPECT_TRUE(f.take_log().empty());

    auto finished = f.invoke("complete_auth_callback",
                             {{"deepLinkUrl", SignInFrame::callback(f.opened_state())}});
    ASSERT_TRUE(finished) << finished.error();
    EXPECT_EQ((*finished)["syncMode"], "pro_cloud");
    EXPECT_TRUE(f.cloud_sync());
    ASSERT_EQ(f.entry_threads.size(), 1u);
    EXPECT_NE(f.entry_threads[0], std::this_thread::get_id()) << "the work ran on a worker";
    EXPECT_EQ(f.take_log(),
              (std::vector<std::string>{
                  R"({"event":"torlu-state-changed","payload":{"syncMode":"pro_cloud"}})"}));

    auto wrong = f.invoke("complete_auth_callback", {{"deepLinkUrl", "orvane-torlu://auth/x"}});
    EXPECT_EQ(wrong.error(), "Invalid TORLU desktop callback");
}

TEST(SignInCommands, AFailedPolicyChangeIsTheAnswerButTheSignInStaysStored) {
    SignInFrame f;
    std::filesystem::create_directories(policy::policy_path(f.cloud.env) / "in-the-way");
    auto answer = f.invoke("complete_pairing_code", {{"code", "AB2CD3"}});
    ASSERT_FALSE(answer);
    EXPECT_FALSE(answer.error().empty());
    EXPECT_EQ(f.settings().syncMode, "pro_cloud");
    EXPECT_TRUE(std::filesystem::exists(cloud::session_file_path(f.context)));
    EXPECT_TRUE(f.take_log().empty()) << "no event without the policy";
}

TEST(SignInCommands, LogoutReturnsToLocalOnly) {
    SignInFrame f;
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

}  // namespace
}  // namespace torlu
