#include "platform/memory_reserve.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/memory_pages.h"
#include "support/memory_limited_child.h"

namespace torlu::platform {
namespace {

std::string held() {
    return memory_reserve_held() ? "held" : "given back";
}

// Meets a shortage on the calling thread, as an allocation that failed there would.
void run_short() {
    try {
        fail_for_want_of_memory();
    } catch (const std::bad_alloc&) {
    }
}

// A thread that lives between the steps the test hands it, each finished before `run` returns:
// a shortage belongs to the thread that met it, and only that thread's retake ends it.
class StepThread {
  public:
    StepThread() : thread_([this] { serve(); }) {}
    ~StepThread() {
        run({});
        thread_.join();
    }

    void run(std::function<void()> step) {
        std::unique_lock lock(mutex_);
        step_ = std::move(step);
        pending_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !pending_; });
    }

  private:
    // An empty step ends the thread.
    void serve() {
        std::unique_lock lock(mutex_);
        for (bool more = true; more;) {
            changed_.wait(lock, [this] { return pending_; });
            more = static_cast<bool>(step_);
            if (more) {
                step_();
            }
            pending_ = false;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> step_;
    bool pending_ = false;
    std::thread thread_;
};

// Room for the steps' threads and nothing more is asked of it.
constexpr std::size_t kAmpleHeadroom = std::size_t{1} << 30;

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

// Another command ending while one thread is still short leaves the block to that thread: only its
// own retake takes the block again.
TEST(MemoryReserve, StaysGivenBackUntilTheShortThreadItselfRetakes) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    const testing::LimitedRun run = testing::run_with_memory_headroom(kAmpleHeadroom, [] {
        keep_memory_reserve();
        StepThread short_thread;
        short_thread.run(run_short);
        std::string told = held();
        retake_memory_reserve();
        told += ", other thread retook: " + held();
        short_thread.run(retake_memory_reserve);
        return told + ", short thread retook: " + held();
    });
    EXPECT_EQ(run.outcome, "exit 0");
    EXPECT_EQ(run.output, "given back, other thread retook: given back, short thread retook: held");
}

// With two threads short, the first to retake leaves the block to the other; a thread short twice
// ends its shortage with one retake.
TEST(MemoryReserve, TheLastShortThreadToRetakeTakesItBack) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    const testing::LimitedRun run = testing::run_with_memory_headroom(kAmpleHeadroom, [] {
        keep_memory_reserve();
        StepThread twice_short;
        StepThread once_short;
        twice_short.run([] {
            run_short();
            run_short();
        });
        once_short.run(run_short);
        once_short.run(retake_memory_reserve);
        std::string told = "one retook: " + held();
        twice_short.run(retake_memory_reserve);
        return told + ", both retook: " + held();
    });
    EXPECT_EQ(run.outcome, "exit 0");
    EXPECT_EQ(run.output, "one retook: given back, both retook: held");
}

// A short thread's retake while the memory is still taken ends its shortage all the same; the
// next retake, by whichever thread, takes the block once the memory is free.
TEST(MemoryReserve, ARetakeWithoutRoomIsTriedAgainByTheNextOne) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    const testing::LimitedRun run = testing::run_with_memory_headroom(std::size_t{32} << 20, [] {
        keep_memory_reserve();
        std::vector<void*> pieces;
        pieces.reserve(1024);
        run_short();
        while (void* piece = take_memory_pages(kPiece)) {
            pieces.push_back(piece);
        }
        retake_memory_reserve();
        std::string told = "memory taken: " + held();
        for (void* piece : pieces) {
            give_back_memory_pages(piece, kPiece);
        }
        StepThread never_short;
        never_short.run(retake_memory_reserve);
        return told + ", memory free: " + held();
    });
    EXPECT_EQ(run.outcome, "exit 0");
    EXPECT_EQ(run.output, "memory taken: given back, memory free: held");
}

}  // namespace
}  // namespace torlu::platform
