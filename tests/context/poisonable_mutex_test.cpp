#include "context/poisonable_mutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>

namespace torlu {
namespace {

// A holder that sets the guarded value to `set` and then fails, still holding the lock.
template <typename Mutex>
void fail_while_holding(Mutex& mutex, int set) {
    try {
        auto guard = mutex.lock();
        **guard = set;
        throw std::runtime_error("failed after the change");
    } catch (const std::runtime_error&) {
    }
}

TEST(PoisonableMutex, HolderThatFailsPoisonsTheLock) {
    PoisonableMutex<int> counter(1);
    {
        auto guard = counter.lock();
        ASSERT_TRUE(guard);
        **guard = 2;
    }
    EXPECT_FALSE(counter.is_poisoned());
    fail_while_holding(counter, 3);
    EXPECT_TRUE(counter.is_poisoned());
    auto again = counter.lock();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "poisoned lock: another task failed inside");
}

// A lock around no data, or around a value only ever replaced whole, has nothing a failing holder
// could leave half-changed: it stays usable, with the value as the holder left it.
TEST(PoisonableMutex, ALockThatStaysUsableIsNotPoisonedByAHolderThatFails) {
    PoisonableMutex<int, IfHolderFails::stay_usable> value(1);
    fail_while_holding(value, 2);
    EXPECT_FALSE(value.is_poisoned());
    auto again = value.lock();
    ASSERT_TRUE(again);
    EXPECT_EQ(**again, 2);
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

// A bounded wait gives up on a holder that keeps the lock, takes it once free, and still reports
// a poisoned lock as such rather than as busy.
TEST(PoisonableMutex, ABoundedWaitGivesUpOnlyWhileAnotherHolds) {
    using std::chrono::milliseconds;
    PoisonableMutex<int> value(7);
    {
        auto held = value.lock();
        ASSERT_TRUE(held);
        auto other = std::async(std::launch::async,
                                [&] { return value.lock_within(milliseconds(50)).has_value(); });
        EXPECT_FALSE(other.get()) << "another thread holds it";
    }
    auto free = value.lock_within(milliseconds(50));
    ASSERT_TRUE(free && *free);
    EXPECT_EQ(***free, 7);
    free.reset();

    value.poison();
    auto poisoned = value.lock_within(milliseconds(50));
    ASSERT_TRUE(poisoned);
    ASSERT_FALSE(*poisoned);
    EXPECT_EQ(poisoned->error(), "poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace torlu
