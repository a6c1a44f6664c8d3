// A change of the policy file that memory runs short for, at each of its stages that the change
// owns: the shortage goes on to the command, which answers it, and the next change goes through.
#include <gtest/gtest.h>

#include <new>

#include "policy/policy_file.h"
#include "policy/policy_file_fixture.h"

namespace torlu::policy {
namespace {

// A shortage in the edit (the policy as loaded, or the step the edit makes) once left the policy
// lock poisoned: every later pause, state, vault, gate or settings change was refused until
// restart. The file is saved whole or not at all, so the lock has nothing to protect.
TEST_F(PolicyFileTest, AChangeThatRanShortChangesNothingAndTheNextOneGoesThrough) {
    AppState state(std::chrono::steady_clock::now());
    ASSERT_TRUE(change_policy(state, env, [](PolicyFile& p) { p.retention_days = 7; }));
    const std::string before = read_policy();
    const StepEdit edits_that_run_short[] = {
        [](PolicyFile&) -> StepResult { throw std::bad_alloc(); },
        [](PolicyFile& p) -> StepResult {
            p.retention_days = 1;
            throw std::bad_alloc();
        },
    };
    for (const StepEdit& edit : edits_that_run_short) {
        EXPECT_THROW((void)change_policy_with_step(state, env, edit), std::bad_alloc);
        EXPECT_EQ(read_policy(), before);
        EXPECT_FALSE(state.policy_lock.is_poisoned());
    }
    auto next = change_policy(state, env, [](PolicyFile& p) { p.retention_days = 14; });
    ASSERT_TRUE(next) << next.error();
    EXPECT_EQ(load_policy(env).retention_days, 14u);
}

}  // namespace
}  // namespace torlu::policy
