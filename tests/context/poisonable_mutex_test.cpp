#include "context/poisonable_mutex.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace torlu {
namespace {

TEST(PoisonableMutex, HolderThatFailsPoisonsTheLock) {
    PoisonableMutex<int> counter(1);
    {
        auto guard = counter.lock();
        ASSERT_TRUE(guard);
        **guard = 2;
    }
    EXPECT_FALSE(counter.is_poisoned());
    try {
        auto guard = counter.lock();
        **guard = 3;
        throw std::runtime_error("failed half-way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(counter.is_poisoned());
    auto again = counter.lock();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "poisoned lock: another task failed inside");
}

TEST(PoisonableMutex, LockTakenDuringUnwindingIsNotPoisonedByThatUnwinding) {
    PoisonableMutex<int> value;
    struct LocksInDestructor {
        PoisonableMutex<int>& target;
        ~LocksInDestructor() { (void)target.lock(); }
    };
    try {
        LocksInDestructor locker{value};
        throw std::runtime_error("unrelated");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(value.is_poisoned());
}

}  // namespace
}  // namespace torlu
