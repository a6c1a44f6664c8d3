// A page call that runs out of memory in the native end of the bridge: on its way in (routing)
// or on its way out (the answer's copy for the page). Qt ends the process on an exception out of
// a slot or out of work queued to its event loop, so the page must hear the failure instead.
#include "shell/qt/page_bridge.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <vector>

#include "platform/memory_reserve.h"

namespace torlu::shell {
namespace {

struct Answer {
    int call_id;
    bool ok;
    QString json;
    bool operator==(const Answer&) const = default;
};

void PrintTo(const Answer& answer, std::ostream* out) {
    *out << answer.call_id << (answer.ok ? " ok " : " failed ") << answer.json.toStdString();
}

TEST(PageBridge, ACallThatRunsOutOfMemoryIsAnsweredAsSuchAndTheShortageEnds) {
    struct Case {
        const char* where;
        bool short_while_routing;
        bool short_while_sending;
    };
    const Case cases[] = {
        {"while routing the call", true, false},
        {"while sending the answer", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        PageBridge bridge(
            "main", [] { return true; },
            [&c](PageCall call) {
                if (c.short_while_routing) {
                    platform::fail_for_want_of_memory();
                }
                call.respond(OrderedJson("the answer"));
            },
            nullptr);
        std::vector<Answer> answers;
        bool sending_fails = c.short_while_sending;
        QObject::connect(&bridge, &PageBridge::answered, [&](int id, bool ok, const QString& json) {
            if (sending_fails) {
                sending_fails = false;
                platform::fail_for_want_of_memory();
            }
            answers.push_back({id, ok, json});
        });
        bridge.beginDocument();

        EXPECT_NO_THROW({
            bridge.invoke("get_settings", "{}", 7, 0);
            QCoreApplication::sendPostedEvents();
        });
        EXPECT_EQ(answers,
                  std::vector<Answer>(
                      {{7, false, "\"TORLU could not send its answer: not enough memory\""}}));
        EXPECT_TRUE(platform::memory_reserve_held()) << "the UI thread is no longer short";
    }
}

// How long ago the page asked for a call reaches the command as it is; a negative figure (no
// page sends one) as none.
TEST(PageBridge, HowLongAgoThePageAskedReachesTheCall) {
    std::vector<std::chrono::milliseconds> heard;
    PageBridge bridge(
        "main", [] { return true; },
        [&](PageCall call) {
            heard.push_back(call.asked_ago);
            call.respond(OrderedJson(nullptr));
        },
        nullptr);
    bridge.beginDocument();
    bridge.invoke("save_settings", "{}", 1, 1900);
    bridge.invoke("save_settings", "{}", 2, 0);
    bridge.invoke("save_settings", "{}", 3, -5);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(heard, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1900),
                                                             std::chrono::milliseconds(0),
                                                             std::chrono::milliseconds(0)}));
}

}  // namespace
}  // namespace torlu::shell
