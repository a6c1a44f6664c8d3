/*
 * A pairing-code sign-in goes through even when the collector policy file cannot be written. The
 * session file and the settings row are stored, and apply_sync_mode fails with a text that starts
 * with the signed-in sentence, names the policy file once and ends with the case's reason. The
 * pages still receive the pro_cloud state change. The sign-in runs inside
 * testing::as_unprivileged_user; it reports a failed check on standard error with a false return,
 * and the test expects exit code 0.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "cloud/sign_in/sign_in_completion.h"
#include "cloud/sign_in/sync_mode.h"
#include "cloud/sign_in_fixture.h"
#include "records/json.h"
#include "support/posix/unprivileged_user.h"

namespace torlu::cloud {
namespace {

namespace fs = std::filesystem;

// A sign-in whose policy step fails is stored all the same (session file and settings row): the
// answer says the user is signed in and names the policy file once, the pages hear of the
// account, and the file is left as it is.
TEST(SignInPolicy, APolicyFileThatCannotBeWrittenLeavesTheUserSignedInAndSaysSo) {
    // Each case spoils the saved policy file in its own way and gives the suffix the error must
    // end with.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        const char* reason;
    } cases[] = {
        {"no permission at all", [](const fs::path& p) { fs::permissions(p, fs::perms::none); },
         "Permission denied (os error 13); it is left as it is"},
        {"a folder in its place",
         [](const fs::path& p) {
             // Removing the file first lets create_directories turn the same path into a folder.
             fs::remove(p);
             fs::create_directories(p / "inside");
         },
         " is not a regular file; it is left as it is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::CloudTestContext t;
        t.service.answer("/auth/token", 200, SignInTest::token_answer());
        const fs::path policy = policy::policy_path(t.env);
        // A default policy is saved first, so each spoil has a regular file to act on.
        ASSERT_TRUE(policy::save_policy(t.env, policy::default_policy(t.env)));
        c.spoil(policy);
        // Recorded after spoiling, so the last check shows that the failed step left the file as
        // the spoil made it.
        const auto policy_type = fs::symlink_status(policy).type();

        const std::string path = policy.string();
        const std::string start =
            "Signed in to TORLU, but cloud sync could not be turned on: the collector policy "
            "file ";
        const int exit_code = testing::as_unprivileged_user(t.dir.path(), [&] {
            auto settings = submit_pairing_code(t.context, "AB2CD3");
            if (!settings) {
                std::fprintf(stderr, "sign-in answered: %s\n", settings.error().c_str());
                return false;
            }
            auto applied = apply_sync_mode(t.context, *settings);
            const std::string answer = applied ? "cloud sync on" : applied.error();
            // A path found at the same index by find and rfind appears exactly once; an absent
            // path fails the first test.
            const bool named_once =
                answer.find(path) != std::string::npos && answer.find(path) == answer.rfind(path);
            // Exactly one torlu-state-changed event with pro_cloud is accepted.
            if (applied || !answer.starts_with(start) || !answer.ends_with(c.reason) ||
                !named_once ||
                t.shell.events != decltype(t.shell.events){
                                      {"torlu-state-changed", Json{{"syncMode", "pro_cloud"}}}}) {
                std::fprintf(stderr, "the policy step answered: %s (%zu events)\n", answer.c_str(),
                             t.shell.events.size());
                return false;
            }
            return true;
        });
        EXPECT_EQ(exit_code, 0);
        // Checked outside the unprivileged run: the row and the session file must persist after
        // the policy step failed.
        auto row = store::get_settings(t.context);
        ASSERT_TRUE(row) << row.error();
        EXPECT_EQ(row->syncMode, "pro_cloud");
        EXPECT_EQ(row->accountEmail, "user@example.com");
        EXPECT_TRUE(fs::is_regular_file(session_file_path(t.context)));
        EXPECT_EQ(fs::symlink_status(policy).type(), policy_type) << "left as it is";
    }
}

}  // namespace
}  // namespace torlu::cloud
