// Whether a window's page had the focus in the window's current showing, from the page's word on
// its focus, which may come after the window was shown again.
#include "shell/bridge/showing_focus.h"

#include <gtest/gtest.h>

#include <string>

namespace torlu::shell {
namespace {

// Plays the steps: "s" the shell shows the window, "f" the page says it got the focus, "b" the
// page says it lost it.
bool had_focus_after(const std::string& steps) {
    ShowingFocus focus;
    for (const char step : steps) {
        if (step == 's') {
            focus.shown();
        } else if (step == 'f') {
            focus.page_focused();
        } else if (step == 'b') {
            focus.page_blurred();
        }
    }
    return focus.had_focus();
}

TEST(ShowingFocus, APageThatLostAFocusOfAnEarlierShowingHasNotHadOneInThisShowing) {
    struct Case {
        const char* steps;
        bool had_focus;
        const char* why;
    };
    const Case cases[] = {
        {"s", false, "shown, the focus not yet given"},
        {"sf", true, "shown and focused"},
        {"sfb", true, "a focus of this showing, lost: a click elsewhere"},
        {"sfbs", false, "hidden and shown again, the focus heard lost before"},
        {"sfs", true, "shown again while the page still holds the focus"},
        {"sfsb", false, "the word of the hiding's focus loss after the showing"},
        {"sfsbf", true, "and the showing's own focus after it"},
        {"sfsbfb", true, "which it may lose in turn"},
        {"sfsfb", true, "focused again before the word of a loss"},
        {"sb", false, "a loss without a focus"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(had_focus_after(c.steps), c.had_focus) << c.steps << ": " << c.why;
    }
}

}  // namespace
}  // namespace torlu::shell
