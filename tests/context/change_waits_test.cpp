#include "context/change_waits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace torlu {
namespace {

using namespace std::chrono_literals;
using Hold = ChangeWaits::Hold;
using Clock = ChangeWaits::Clock;

class ChangeWaitsTest : public ::testing::Test {
  protected:
    std::atomic<bool> shutting_down{false};
    ChangeWaits waits{shutting_down};
};

// What is left of a change's database wait: the whole bound outside a turn; in a turn, the bound
// less what was waited since its asking (its own waits included), never below zero. A wait noted
// by a thread that is not the change's own (a read) costs the change nothing.
TEST_F(ChangeWaitsTest, WhatIsLeftIsTheBoundLessTheWaitsSinceTheAsking) {
    waits.note_database_wait(4s);  // outside any turn: not counted
    EXPECT_EQ(waits.left_of(Hold::database, 5s), 5s);

    waits.begin_turn(Clock::now() - 1h);
    EXPECT_EQ(waits.left_of(Hold::database, 5s), 5s) << "no wait was noted in a turn yet";
    waits.note_database_wait(3s);
    EXPECT_EQ(waits.left_of(Hold::database, 5s), 2s);
    EXPECT_EQ(waits.left_of(Hold::policy_file, 2s), 2s) << "each hold has a wait of its own";
    std::thread([&] { waits.note_database_wait(10s); }).join();
    EXPECT_EQ(waits.left_of(Hold::database, 5s), 2s);
    waits.end_turn();
    EXPECT_EQ(waits.left_of(Hold::database, 5s), 5s);

    waits.begin_turn(Clock::now());
    EXPECT_EQ(waits.left_of(Hold::database, 5s), 5s) << "the earlier waits are not this change's";
    waits.end_turn();
}

// A change asked while, or before, the one ahead of it waited for a hold shares that wait: only
// what was waited after its asking is taken from its bound, however long ago it was asked (a
// page holds a record's changes until the one before is answered).
TEST_F(ChangeWaitsTest, AChangeAskedInThePastSharesTheWaitsSinceItsAsking) {
    waits.begin_turn(Clock::now());
    const auto before = Clock::now();
    waits.note_database_wait(3s);
    const auto after = Clock::now();
    waits.end_turn();
    const auto slack = after - before;

    struct Case {
        const char* name;
        Clock::duration asked_before_the_wait_ended;
        Clock::duration left;
    };
    const Case cases[] = {
        {"asked before the wait began", 10s, 2s},
        {"asked a second before it ended", 1s, 4s},
        {"asked after it ended", -1s, 5s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        waits.begin_turn(before - c.asked_before_the_wait_ended);
        const auto left = waits.left_of(Hold::database, 5s);
        EXPECT_LE(left, c.left);
        EXPECT_GE(left, c.left - slack);
        waits.end_turn();
    }
}

// A change asked while the one ahead of it waits for the policy file's lock shares that wait:
// what the earlier change waits after the asking is taken from the later one's bound, what it
// waited before is not.
TEST_F(ChangeWaitsTest, AChangeAskedDuringAWaitSharesWhatFollowsTheAsking) {
    Clock::time_point asked;
    std::thread([&] {
        waits.begin_turn(Clock::now());
        const ChangeWaits::PolicyFileWait waiting(waits);
        std::this_thread::sleep_for(1500ms);
        asked = Clock::now();
        std::this_thread::sleep_for(300ms);
        waits.end_turn();
    }).join();
    waits.begin_turn(asked);
    // About 1700 ms: room for a slow machine's longer sleep, and far from the 200 ms left had the
    // wait before the asking counted.
    const auto left = waits.left_of(Hold::policy_file, 2000ms);
    EXPECT_LE(left, 1700ms);
    EXPECT_GE(left, 1000ms);
    waits.end_turn();
}

}  // namespace
}  // namespace torlu
