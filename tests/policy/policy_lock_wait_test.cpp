#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

#include "policy/policy_file_fixture.h"
#include "support/lock_holding_child.h"

namespace torlu::policy {
namespace {

using std::chrono::milliseconds;

// A bounded change gives up on whoever keeps the policy locked, another process through the lock
// file or another task of this one through the policy lock, and leaves the file as it was; a
// holder that lets go while the change waits is waited for.
TEST_F(PolicyFileTest, ABoundedChangeGivesUpOnAHolderAndChangesNothing) {
    write_policy(kDefaultPolicyText);
    AppState state(std::chrono::steady_clock::now());
    const auto pause = [](PolicyFile& p) { p.collector_state = CollectorState::paused; };
    const auto change = [&](milliseconds bound) {
        return std::async(std::launch::async,
                          [&, bound] { return change_policy_within(state, env, bound, pause); });
    };
    struct Case {
        const char* name;
        // Holds the lock from its start until the holder is dropped.
        std::function<std::shared_ptr<void>()> hold;
    };
    const Case cases[] = {
        {"another process holds the lock file",
         [&] { return std::make_shared<testing::LockHoldingChild>(policy_lock_path(env)); }},
        {"another task holds the policy lock",
         [&]() -> std::shared_ptr<void> {
             auto taken = std::make_shared<std::promise<void>>();
             auto let_go = std::make_shared<std::promise<void>>();
             auto holder = std::make_shared<std::future<void>>(
                 std::async(std::launch::async, [&state, taken, released = let_go->get_future()] {
                     auto guard = state.policy_lock.lock();
                     taken->set_value();
                     released.wait();
                 }));
             taken->get_future().wait();
             return std::shared_ptr<void>(nullptr, [let_go, holder](void*) {
                 let_go->set_value();
                 holder->wait();
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto holder = c.hold();
            auto changed = change_policy_within(state, env, milliseconds(300), pause);
            ASSERT_FALSE(changed);
            EXPECT_EQ(changed.error(), "the collector policy file " + policy_path(env).string() +
                                           ": still locked by another writer after 300 ms; it "
                                           "is left as it is");
            EXPECT_EQ(read_policy(), kDefaultPolicyText);
        }
        {
            auto holder = c.hold();
            auto changing = change(milliseconds(30000));
            // Whether or not the change has started waiting yet, it cannot finish while held.
            EXPECT_EQ(changing.wait_for(milliseconds(50)), std::future_status::timeout);
            EXPECT_EQ(read_policy(), kDefaultPolicyText);
            holder.reset();
            auto changed = changing.get();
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
