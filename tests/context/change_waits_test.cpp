#include "context/change_waits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace torlu {
namespace {

using namespace std::chrono_literals;
using Hold = ChangeWaits::Hold;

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

    waits.begin_turn({});
    waits.note_database_wait(2s);  // before this change was asked, by the one ahead of it
    const ChangeWaits::Tally asked = waits.waited();
    waits.end_turn();

    waits.begin_turn(asked);
    EXPECT_EQ(waits.left_of(Hold::database, 5s), 5s) << "the earlier waits are not this change's";
    waits.note_database_wait(3s);
    EXPECT_EQ(waits.left_of(Hold::database, 5s), 2s);
    EXPECT_EQ(waits.left_of(Hold::policy_file, 2s), 2s) << "each hold has a wait of its own";
    std::thread([&] { waits.note_database_wait(10s); }).join();
    EXPECT_EQ(waits.left_of(Hold::database, 5s), 2s);
    waits.note_database_wait(3s);
    EXPECT_EQ(waits.left_of(Hold::database, 5s), 0s);
    waits.end_turn();
    EXPECT_EQ(waits.left_of(Hold::database, 5s), 5s);
}

// A change asked while the one ahead of it waits for the policy file's lock shares that wait:
// what the earlier change waits after the asking is taken from the later one's bound, what it
// waited before is not.
TEST_F(ChangeWaitsTest, AChangeAskedDuringAWaitSharesWhatFollowsTheAsking) {
    ChangeWaits::Tally asked;
    std::thread([&] {
        waits.begin_turn({});
        const ChangeWaits::PolicyFileWait waiting(waits);
        std::this_thread::sleep_for(1500ms);
        asked = waits.waited();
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
