#include <gtest/gtest.h>

#include <chrono>

#include "support/lock_holding_child.h"
#include "support/temp_dir.h"

namespace torlu::policy {
namespace {

using namespace std::chrono_literals;

// The tests' other holder of a lock file waits while the lock is held, on Windows as on POSIX,
// so a test that starts one while the lock is held already sees the same on both.
TEST(LockHoldingChild, WaitsForAHolderToLetGoAndThenHoldsTheLock) {
    testing::TempDir dir;
    const auto lock_path = dir.path() / "collector-policy.json.lock";
    constexpr auto kFirstHold = 300ms;
    const auto started = std::chrono::steady_clock::now();
    testing::LockHoldingChild first(lock_path, kFirstHold);
    testing::LockHoldingChild second(lock_path, 300ms);
    EXPECT_GE(std::chrono::steady_clock::now() - started, kFirstHold);
    const auto second_took_it = std::chrono::steady_clock::now();
    testing::LockHoldingChild third(lock_path);
    EXPECT_GE(std::chrono::steady_clock::now() - second_took_it, 200ms)
        << "the second holder did not hold the lock";
}

}  // namespace
}  // namespace torlu::policy
