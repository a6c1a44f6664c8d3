/*
 * Checks that collector_state_text and collector_state_named undo each other for the three
 * CollectorState values, and that naming is exact: any other spelling, letter case, surrounding
 * blank or empty text gives std::nullopt.
 */
#include "records/collector_state.h"

#include <gtest/gtest.h>

namespace torlu {
namespace {

TEST(CollectorStateTest, EachStateHasOneTextAndOnlyThatTextNamesIt) {
    for (const CollectorState state :
         {CollectorState::live, CollectorState::paused, CollectorState::shield}) {
        EXPECT_EQ(collector_state_named(collector_state_text(state)), state);
    }
    EXPECT_EQ(collector_state_text(CollectorState::live), "live");
    EXPECT_EQ(collector_state_text(CollectorState::paused), "paused");
    EXPECT_EQ(collector_state_text(CollectorState::shield), "shield");
    for (const char* other : {"", "Live", "PAUSED", "shield ", " live", "pause", "observing"}) {
        EXPECT_EQ(collector_state_named(other), std::nullopt) << other;
    }
}

}  // namespace
}  // namespace torlu
