/*
 * Runs local recall over the fixture's data and checks whole answers: the headline, which depends
 * on how the thread won, the body, the goal reminder and the ordered direct links. Links come
 * first from matching events, newest first, then from the winning thread's own locations, skipping
 * any place already listed. The file also covers recall when the database cannot be read and the
 * cap on event places.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cloud/ask_fixture.h"

namespace torlu::testing {
namespace {

using ::testing::ElementsAre;

// The kernel thread's two locations, each named by host or file name. Both tests in which the
// kernel thread wins expect this body.
constexpr const char* kKernelBody = "2 items ready \u2014 git.example.org, sched.c";

TEST_F(AskFixture, TokenHitTakesPlacesFromEventsNewestFirstThenTopsUpFromTheThread) {
    // Gives the tokens kernel and sched; only the kernel thread's title contains one of them.
    const AskAnswer answer = recall("Kernel sched?");

    EXPECT_EQ(answer.headline, "Found it in \"Kernel patch review\"");
    EXPECT_EQ(answer.body, kKernelBody);
    // With no root goal, the reminder names the first direct link's label.
    EXPECT_EQ(answer.goalReminder, "Pick back up in sched-bench.csv and finish what you started.");
    EXPECT_EQ(answer.matchedThreadId, "kernel");
    EXPECT_EQ(answer.matchedThreadTitle, "Kernel patch review");
    // An empty "url" gives no place even beside a path; a numeric one is passed over; a tab's
    // label is its title's first 38 characters; the event path the thread also holds is listed
    // once, where the event put it; this program's own windows and the tray card give nothing.
    EXPECT_THAT(
        answer.directLinks,
        ElementsAre(DirectLink{"sched-bench.csv", "/home/ana/sched-bench.csv", "file"},
                    DirectLink{"Kernel \u2014 mailing list: sched fixes for",
                               "https://lore.example.org/sched/1", "tab"},
                    DirectLink{"sched.c", "/src/linux/sched.c", "file"},
                    DirectLink{"git.example.org", "https://git.example.org/kernel/pr/12", "tab"}));
    EXPECT_TRUE(answer.hasExactMatch);
    EXPECT_EQ(answer.source, "local_recall");
    EXPECT_EQ(answer.aiBackend, "local_recall");
}

TEST_F(AskFixture, ResumeQuestionWithoutWordsScoresByPriorityAndRecencyAndScansNoEvents) {
    // 70/30 for the report, 60/30 + 1.5 for the kernel review updated within four hours.
    const AskAnswer answer = recall("Where did I leave off?");

    EXPECT_EQ(answer.headline, "You left off on \"Kernel patch review\"");
    EXPECT_EQ(answer.body, kKernelBody);
    EXPECT_EQ(answer.goalReminder, "Pick back up in git.example.org and finish what you started.");
    EXPECT_THAT(
        answer.directLinks,
        ElementsAre(DirectLink{"git.example.org", "https://git.example.org/kernel/pr/12", "tab"},
                    DirectLink{"sched.c", "/src/linux/sched.c", "file"}));
    EXPECT_TRUE(answer.hasExactMatch);
}

TEST_F(AskFixture, NoMatchNamesTheQueryAsTypedAndOffersTheFirstThread) {
    // Neither word appears anywhere, so the first thread returned, the report, is offered. The
    // headline quotes the trimmed query in its typed case.
    const AskAnswer answer = recall("  Zebra stripes \n");

    EXPECT_EQ(answer.headline,
              "No exact match for \"Zebra stripes\" \u2014 closest active work: \"Quarterly report "
              "draft\"");
    EXPECT_EQ(answer.body, "Send the Q3 numbers to finance");
    EXPECT_EQ(answer.goalReminder, "Send the Q3 numbers to finance");
    EXPECT_EQ(answer.matchedThreadId, "report");
    EXPECT_THAT(
        answer.directLinks,
        ElementsAre(DirectLink{"q3-report.odt", "/home/ana/docs/q3-report.odt", "file"},
                    DirectLink{"sheets.example.com", "https://sheets.example.com/q3", "tab"}));
    // The thread's own places count as a match although no word did.
    EXPECT_TRUE(answer.hasExactMatch);
}

TEST_F(AskFixture, BrowserQuestionLabelsTheTabByItsTitleAndListsItOnce) {
    // The airline event's URL equals the trip thread's location. It is listed once and labelled by
    // the event title rather than the host.
    const AskAnswer answer = recall("Which site had the airline booking?");

    EXPECT_EQ(answer.headline, "Recent browser session: \"Trip planning\"");
    // The whitespace root goal becomes the body as is, but the reminder skips it and names the
    // link instead.
    EXPECT_EQ(answer.body, "  ");
    EXPECT_EQ(answer.goalReminder, "Pick back up in Airline booking and finish what you started.");
    EXPECT_EQ(answer.matchedThreadId, "trip");
    EXPECT_THAT(
        answer.directLinks,
        ElementsAre(DirectLink{"Airline booking", "https://www.airline.example/booking", "tab"}));
    EXPECT_TRUE(answer.hasExactMatch);
}

TEST_F(AskFixture, UnreadableDatabaseStillAnswersWithTheThreadsPlaces) {
    // Threads are loaded before the database is broken, so only the event scan fails and the links
    // fall back to the thread's own places.
    const auto loaded = threads();
    break_database();
    const AskAnswer answer = cloud::local_recall_answer(
        ctx.database, now(), cloud::make_ask_query("kernel sched"), loaded);

    EXPECT_EQ(answer.headline, "Found it in \"Kernel patch review\"");
    EXPECT_THAT(
        answer.directLinks,
        ElementsAre(DirectLink{"git.example.org", "https://git.example.org/kernel/pr/12", "tab"},
                    DirectLink{"sched.c", "/src/linux/sched.c", "file"}));
}

TEST_F(AskFixture, OnlyTheFourNewestEventPlacesAreListed) {
    // Six tabs aged 10 to 15 seconds with blank titles, so each label is the host and zebra0 is
    // the newest.
    for (int index = 0; index < 6; ++index) {
        const std::string n = std::to_string(index);
        event("tab-" + n, 10 + index, "browser_mv3", "chrome", "   ",
              R"({"url": "https://zebra)" + n + R"(.example/x"})");
    }
    const AskAnswer answer = recall("zebra");

    EXPECT_THAT(answer.directLinks,
                ElementsAre(DirectLink{"zebra0.example", "https://zebra0.example/x", "tab"},
                            DirectLink{"zebra1.example", "https://zebra1.example/x", "tab"},
                            DirectLink{"zebra2.example", "https://zebra2.example/x", "tab"},
                            DirectLink{"zebra3.example", "https://zebra3.example/x", "tab"}));
    // No thread holds zebra, so the report thread is the match, yet none of its places follow the
    // four event links.
    EXPECT_EQ(answer.goalReminder, "Send the Q3 numbers to finance");
}

}  // namespace
}  // namespace torlu::testing
