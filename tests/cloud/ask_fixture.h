/*
 * Gives the ask tests a work-memory database of open threads and recorded events whose recall
 * answers can be worked out by hand. It also adds the equality and printing that gmock matchers
 * need to compare and report DirectLink values. SetUp fills the database before each test, and
 * every event's timestamp is an age subtracted from the fixture's now(). recall() turns a raw
 * question into a query, reloads the open threads and hands both to local recall with that same
 * now(), so event ages and thread update times stay exact for the scoring the tests check.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cloud/ask/ask_answer.h"
#include "cloud/ask/ask_query.h"
#include "cloud/ask/local_recall.h"
#include "store/threads/open_threads.h"
#include "store/work_memory_fixture.h"
#include "support/cloud_test_context.h"

namespace torlu {

// Compares every field, so ElementsAre fails when a link differs only in label or kind. It sits in
// torlu so that lookup from the matchers finds it.
inline bool operator==(const DirectLink& a, const DirectLink& b) {
    return a.label == b.label && a.uri == b.uri && a.kind == b.kind;
}

// Googletest calls PrintTo when a match fails. Printing in the brace form the tests use for
// expected links makes a mismatch easy to read.
inline void PrintTo(const DirectLink& link, std::ostream* os) {
    *os << "{\"" << link.label << "\", \"" << link.uri << "\", \"" << link.kind << "\"}";
}

}  // namespace torlu

// Three open threads and a handful of recorded events on which every kind of answer to a
// question can be worked out by hand.
namespace torlu::testing {

class AskFixture : public WorkMemoryFixtureWith<CloudTestContext> {
  protected:
    void SetUp() override {
        // Highest priority but the oldest update. It is the only thread with a root goal that has
        // text, and the no-match and zebra answers show that goal as body or reminder.
        insert(ThreadRow{.id = "report",
                         .title = "Quarterly report draft",
                         .priority = 70.0,
                         .updated_at = now() - 20'000,
                         .root_goal = "Send the Q3 numbers to finance",
                         .location_uris = R"(["/home/ana/docs/q3-report.odt",)"
                                          R"( "https://sheets.example.com/q3"])"});
        // Updated 1,000 seconds ago, inside four hours, so it earns the recency bonus. It has no
        // root goal, and its sched.c path also appears in event e-sched.
        insert(ThreadRow{.id = "kernel",
                         .title = "Kernel patch review",
                         .priority = 60.0,
                         .updated_at = now() - 1'000,
                         .location_uris = R"(["https://git.example.org/kernel/pr/12",)"
                                          R"( "/src/linux/sched.c"])"});
        // The root goal is whitespace only. The body passes it through as is, while the goal
        // reminder treats it as absent.
        insert(ThreadRow{.id = "trip",
                         .title = "Trip planning",
                         .priority = 40.0,
                         .updated_at = now() - 500,
                         .root_goal = "  ",
                         .location_uris = R"(["https://www.airline.example/booking"])"});

        // An empty url yields no place even with a file_path beside it, so this newest matching
        // event adds nothing.
        event("e-empty-url", 50, "filesystem", "code", "Sched notes",
              R"({"url": "", "file_path": "/home/ana/sched.txt"})");
        // The numeric url is passed over, and the file_path gives the place, labelled by its file
        // name.
        event("e-number-url", 60, "filesystem", "code", "sched bench",
              R"({"url": 5, "file_path": "/home/ana/sched-bench.csv"})");
        // Longer than 38 characters, so the tab label is cut. The dash counts as one character,
        // which leaves "Kernel — mailing list: sched fixes for".
        event("e-lore", 100, "browser_mv3", "chrome",
              "Kernel \u2014 mailing list: sched fixes for the next merge window",
              R"({"url": "https://lore.example.org/sched/1"})");
        // This event matches kernel, but a window of this program itself gives no place.
        event("e-self", 150, "window_focus", "OrvaneTorlu.Desktop", "kernel notes",
              R"({"url": "https://self.example/kernel"})");
        // The tray title keeps this event from giving a place, although it matches kernel.
        event("e-tray", 120, "window_focus", "code", "TORLU Tray kernel",
              R"({"path": "/tmp/kernel-tray"})");
        event("e-sched", 200, "filesystem", "code", "sched.c - linux",
              R"({"file_path": "/src/linux/sched.c"})");
        // Same URL as the trip thread's only location, which the browser test lists once.
        event("e-airline", 300, "browser_mv3", "firefox", "Airline booking",
              R"({"url": "https://www.airline.example/booking"})");
        // A payload that is not JSON must not stop the scan of the other events.
        event("e-not-json", 400, "window_focus", "code", "kernel build log", "kernel {oops");
    }

    // An event `age` seconds old.
    void event(const std::string& id, std::int64_t age, const std::string& source,
               const std::string& app, const std::string& title, const std::string& payload) {
        insert(EventRow{.id = id,
                        .ts = now() - age,
                        .source = source,
                        .app = app,
                        .title = title,
                        .payload = payload});
    }

    std::vector<WorkThread> threads() { return store::query_open_threads(ctx.context, 50, 0.0); }

    AskAnswer recall(std::string_view query) {
        return cloud::local_recall_answer(ctx.database, now(), cloud::make_ask_query(query),
                                          threads());
    }
};

}  // namespace torlu::testing
