// How Qt's tray activations reach the icon handlers: every left click, the second of a double
// click included, ends in a left release, so two clicks on the icon toggle the popover twice
// however quickly they follow each other.
#include <gtest/gtest.h>

#include <vector>

#include "shell/qt/tray.h"

namespace torlu::shell {
namespace {

using Kind = TrayIconEvent::Kind;
using Button = TrayIconEvent::Button;

struct Heard {
    Kind kind;
    Button button;
    bool operator==(const Heard&) const = default;
};

std::vector<Heard> heard(QSystemTrayIcon::ActivationReason reason) {
    std::vector<Heard> events;
    for (const TrayIconEvent& event : tray_icon_events(reason, 1500, 900)) {
        EXPECT_EQ(event.state, TrayIconEvent::ButtonState::Up);
        EXPECT_EQ(event.x, 1500);
        EXPECT_EQ(event.y, 900);
        events.push_back({event.kind, event.button});
    }
    return events;
}

TEST(TrayActivation, EachActivationIsHeardAsItsReleases) {
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        std::vector<Heard> expected;
    };
    const Case cases[] = {
        {QSystemTrayIcon::Trigger, {{Kind::Click, Button::Left}}},
        {QSystemTrayIcon::DoubleClick,
         {{Kind::DoubleClick, Button::Left}, {Kind::Click, Button::Left}}},
        {QSystemTrayIcon::MiddleClick, {{Kind::Click, Button::Middle}}},
        {QSystemTrayIcon::Context, {{Kind::Click, Button::Right}}},
        {QSystemTrayIcon::Unknown, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(heard(c.reason), c.expected) << "reason " << static_cast<int>(c.reason);
    }
}

}  // namespace
}  // namespace torlu::shell
