// A logout answered in a forked child whose address space can grow by only so much, with the
// memory reserve kept as the programs keep it: once it has signed out, whatever memory runs short
// for afterwards (the policy step, the settings read back), the answer says the user is signed out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../sign_in_fixture.h"
#include "cloud/protected_files.h"
#include "cloud/sign_in/sign_in_completion.h"
#include "cloud/sign_in/sync_mode.h"
#include "frame/commands/command_glue.h"
#include "frame/commands/guarded_answer.h"
#include "platform/memory_reserve.h"
#include "policy/policy_file.h"
#include "support/large_json_text.h"
#include "support/memory_limited_child.h"
#include "support/policy_of_size.h"

namespace torlu {
namespace {

constexpr std::size_t kStep = std::size_t{16} << 10;

// Signed in with a session file near the largest there may be, written straight to the files so
// that no command thread starts before the children fork.
void sign_in_with_a_large_session(testing::SignInFrame& f) {
    auto settings = cloud::submit_pairing_code(f.context, "AB2CD3");
    ASSERT_TRUE(settings) << settings.error();
    ASSERT_TRUE(cloud::apply_sync_mode(f.context, *settings));
    const auto sealed = cloud::dpapi_protect(
        f.context, testing::large_json_text(testing::kLargeJsonShapes[0],
                                            cloud::kMaxCredentialFileBytes - 4096));
    ASSERT_TRUE(sealed);
    ASSERT_TRUE(cloud::write_protected_file(cloud::session_file_path(f.context), *sealed));
}

TEST(LogoutUnderAMemoryLimit, AnAnswerAfterTheSignOutSaysTheUserIsSignedOut) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    testing::SignInFrame f;
    // The logout runs as the runner runs its one command, its changes made at once: a turn taken
    // in the dispatcher's lane would start its thread before the children fork.
    f.context.changes = nullptr;
    ASSERT_TRUE(policy::save_policy(f.cloud.env, testing::policy_of_rules(f.cloud.env, 1900)));
    sign_in_with_a_large_session(f);
    constexpr const char* kAnswered = "answered local_only";
    constexpr std::size_t kHeadroom = std::size_t{32} << 20;
    const auto log_out_with = [&](std::size_t room) {
        return testing::run_with_memory_headroom(kHeadroom, [&] {
            platform::keep_memory_reserve();
            const auto held = testing::leave_only(room);
            // As the command table runs it, the settings answered in their JSON form: what
            // throws is answered with the failure text.
            const CommandAnswer answer =
                commands::answer_or("TORLU could not finish logout_account",
                                    [&] { return commands::glue::answer_logout(f.context); });
            if (!answer) {
                return answer.error();
            }
            return "answered " + (*answer)["syncMode"].get<std::string>();
        });
    };
    // Earlier tests in the same process can leave its heap so scattered that the blocks given
    // back hold no room the logout's database can use; each test alone (as CTest runs them)
    // always has it.
    if (log_out_with(kHeadroom).output != kAnswered) {
        GTEST_SKIP() << "this process's heap leaves the logout no room even at the largest limit";
    }
    sign_in_with_a_large_session(f);
    std::string output;
    bool some_shortage_after_the_sign_out = false;
    for (std::size_t room = 0; room <= kHeadroom && output != kAnswered; room += kStep) {
        const testing::LimitedRun run = log_out_with(room);
        const std::string where = "with " + std::to_string(room >> 10) + " KiB to spare";
        ASSERT_EQ(run.outcome, "exit 0") << where << ": " << run.output;
        output = run.output;
        const bool signed_out = !std::filesystem::exists(cloud::session_file_path(f.context));
        EXPECT_EQ(f.settings().syncMode, signed_out ? "local_only" : "pro_cloud") << where;
        if (signed_out) {
            if (output != kAnswered) {
                some_shortage_after_the_sign_out = true;
                EXPECT_TRUE(output.starts_with("Signed out of TORLU, ")) << where << ": " << output;
            }
            sign_in_with_a_large_session(f);
        } else {
            EXPECT_FALSE(output.starts_with("Signed out")) << where << ": " << output;
        }
    }
    EXPECT_EQ(output, kAnswered) << "the most room must be enough";
    EXPECT_TRUE(some_shortage_after_the_sign_out) << "no limit fell after the sign-out";
}

}  // namespace
}  // namespace torlu
