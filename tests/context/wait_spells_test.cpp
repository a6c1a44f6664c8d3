#include "context/wait_spells.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

namespace torlu {
namespace {

using namespace std::chrono_literals;
using Clock = WaitSpells::Clock;

// What the spells took since a moment: the parts of them after it, whichever way they were
// noted (one at a time, pause by pause without a gap, or with gaps that are not waits).
TEST(WaitSpells, WhatWasWaitedSinceAMomentIsThePartOfEverySpellAfterIt) {
    const Clock::time_point t0 = Clock::now();
    struct Case {
        const char* name;
        std::vector<std::pair<Clock::duration, Clock::duration>> spells;  // from t0
        Clock::duration since;                                            // from t0
        Clock::duration waited;
    };
    const Case cases[] = {
        {"none", {}, 0s, 0s},
        {"one, asked before it", {{1s, 3s}}, 0s, 2s},
        {"one, asked during it", {{1s, 3s}}, 2500ms, 500ms},
        {"one, asked after it", {{1s, 3s}}, 4s, 0s},
        {"pause by pause", {{0ms, 10ms}, {10ms, 60ms}, {60ms, 110ms}}, 20ms, 90ms},
        {"with a gap that is no wait", {{0s, 1s}, {2s, 3s}}, 500ms, 1500ms},
        {"a spell noted backwards counts nothing", {{2s, 1s}}, 0s, 0s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitSpells spells;
        for (const auto& [start, end] : c.spells) {
            spells.note(t0 + start, t0 + end);
        }
        EXPECT_EQ(spells.since(t0 + c.since), c.waited);
    }
}

// It holds a bounded number of spells: the oldest go, the latest are all counted.
TEST(WaitSpells, TheLatestSpellsAreKept) {
    const Clock::time_point t0 = Clock::now();
    WaitSpells spells;
    const std::size_t noted = WaitSpells::kKept + 10;
    for (std::size_t i = 0; i < noted; ++i) {
        const auto start = t0 + std::chrono::seconds(2 * i);
        spells.note(start, start + 1s);
    }
    EXPECT_EQ(spells.since(t0), std::chrono::seconds(WaitSpells::kKept));
    EXPECT_EQ(spells.since(t0 + std::chrono::seconds(2 * (noted - 3))), 3s);
}

}  // namespace
}  // namespace torlu
