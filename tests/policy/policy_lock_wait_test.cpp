#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "policy/policy_file_fixture.h"
#include "support/lock_holding_child.h"

namespace torlu::policy {
namespace {

using std::chrono::milliseconds;

// A bounded change gives up on whoever keeps the policy locked, another process through the lock
// file or another task of this one through the policy lock, and leaves the file as it was; a
// holder that lets go in time is waited for.
TEST_F(PolicyFileTest, ABoundedChangeGivesUpOnAHolderAndChangesNothing) {
    write_policy(kDefaultPolicyText);
    AppState state(std::chrono::steady_clock::now());
    const auto pause = [](PolicyFile& p) { p.collector_state = CollectorState::paused; };
    struct Case {
        const char* name;
        // Holds the lock from its start for the given time; the holder lets go when dropped.
        std::function<std::shared_ptr<void>(milliseconds)> hold;
    };
    const Case cases[] = {
        {"another process holds the lock file",
         [&](milliseconds hold) {
             return std::make_shared<testing::LockHoldingChild>(policy_lock_path(env), hold);
         }},
        {"another task holds the policy lock",
         [&](milliseconds hold) -> std::shared_ptr<void> {
             auto taken = std::make_shared<std::promise<void>>();
             auto ready = taken->get_future();
             auto holder = std::make_shared<std::future<void>>(
                 std::async(std::launch::async, [&state, hold, taken] {
                     auto guard = state.policy_lock.lock();
                     taken->set_value();
                     std::this_thread::sleep_for(hold);
                 }));
             ready.wait();
             return holder;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto holder = c.hold(milliseconds(1500));
            auto changed = change_policy_within(state, env, milliseconds(300), pause);
            ASSERT_FALSE(changed);
            EXPECT_EQ(changed.error(), "the collector policy file " + policy_path(env).string() +
                                           ": still locked by another writer after 300 ms; it "
                                           "is left as it is");
            EXPECT_EQ(read_policy(), kDefaultPolicyText);
        }
        {
            auto holder = c.hold(milliseconds(100));
            auto changed = change_policy_within(state, env, milliseconds(3000), pause);
            ASSERT_TRUE(changed) << changed.error();
            EXPECT_EQ(load_policy(env).collector_state.text(), "paused");
        }
        write_policy(kDefaultPolicyText);
    }

    state.policy_lock.poison();
    EXPECT_EQ(change_policy_within(state, env, milliseconds(300), pause).error(),
              "poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace torlu::policy
