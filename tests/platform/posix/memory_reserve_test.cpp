#include "platform/memory_reserve.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "support/memory_limited_child.h"

namespace torlu::platform {
namespace {

std::string held() {
    return memory_reserve_held() ? "held" : "given back";
}

// The reserve is process state, so each case runs in a child of its own. An allocation the
// address space has no room for fails at once: the reserve goes back to the system before the
// failure is thrown, and a retake holds it again once the memory is free.
TEST(MemoryReserve, IsGivenBackWhenAnAllocationFailsAndTakenAgainAfterwards) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    const testing::LimitedRun run = testing::run_with_memory_headroom(std::size_t{32} << 20, [] {
        keep_memory_reserve();
        std::string told = held();
        try {
            std::vector<char> too_large(std::size_t{1} << 30);
            told += ", allocated";
        } catch (const std::bad_alloc&) {
            told += ", failed, " + held();
        }
        retake_memory_reserve();
        told += ", " + held();
        return told;
    });
    EXPECT_EQ(run.outcome, "exit 0");
    EXPECT_EQ(run.output, "held, failed, given back, held");
}

// Where the memory the reserve needs is not there, nothing is held and nothing fails: the next
// retake tries again.
TEST(MemoryReserve, ARetakeWithoutRoomHoldsNothing) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    const testing::LimitedRun run = testing::run_with_memory_headroom(64 * 1024, [] {
        keep_memory_reserve();
        return held();
    });
    EXPECT_EQ(run.outcome, "exit 0");
    EXPECT_EQ(run.output, "given back");
}

}  // namespace
}  // namespace torlu::platform
