/*
 * Tests get_daily_brief and brief::age_label against a work-memory fixture. Each test inserts
 * thread and event rows, builds the brief for "2023-11-14", and checks one part of it: the
 * priority queue and its load stats, recovery minutes, recap items, the twelve local office-hour
 * bars, and the clipboard list. PinnedTimeZone fixes the local zone for the tests that depend on
 * local hours. The final tests check the policy switch and a database that cannot be opened, which
 * still gives the fixed twelve bars and the 15-minute floor.
 */
#include <limits>
#include <string>
#include <vector>

#include "policy/policy_file.h"
#include "store/brief/brief_parts.h"
#include "store/brief/daily_brief.h"
#include "store/brief_time_zone.h"
#include "store/work_memory_fixture.h"

namespace torlu::store {
namespace {

using testing::EventRow;
using testing::PinnedTimeZone;
using testing::ThreadRow;

// 2023-11-14 00:00:00 UTC.
constexpr std::int64_t kMidnightUtc = 1'699'920'000;

class DailyBriefTest : public testing::WorkMemoryFixture {
  protected:
    // The date is fixed; the tests that pin a zone place their events on kMidnightUtc of that day.
    DailyBrief brief() { return get_daily_brief(ctx.context, "2023-11-14"); }

    // Gives the events consecutive seconds ts, ts+1, and so on, with ids prefix0, prefix1, and so
    // on. Small counts therefore stay inside one hour.
    void events_at(std::int64_t ts, int count, const std::string& prefix) {
        for (int i = 0; i < count; ++i) {
            insert(EventRow{.id = prefix + std::to_string(i), .ts = ts + i});
        }
    }
};

// "a", "b" and "c" share one title key, so case, surrounding spaces and a " - " suffix are
// ignored; only the highest-priority "a" is kept, next to "d".
TEST_F(DailyBriefTest, PriorityQueueKeepsOneThreadPerTitleKey) {
    insert(ThreadRow{.id = "a", .title = "Budget - draft", .priority = 90});
    insert(ThreadRow{.id = "b", .title = "  BUDGET  ", .priority = 80});
    insert(ThreadRow{.id = "c", .title = "budget - final", .priority = 70});
    insert(ThreadRow{.id = "d", .title = "Hiring", .priority = 60});
    const DailyBrief two = brief();
    EXPECT_EQ(ids(two.priorityQueue), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(two.stats.unfinishedHighStakes, 2u);
    EXPECT_EQ(two.stats.antiFatigueLabel, "Light Load");
    EXPECT_EQ(two.stats.antiFatigueRatio, 0.28);

    // With four more threads the queue holds four entries, and the label and ratio move from 0.28
    // to 0.64.
    for (const char* id : {"e", "f", "g", "h"}) {
        insert(ThreadRow{.id = id, .priority = 50});
    }
    const DailyBrief full = brief();
    EXPECT_EQ(full.priorityQueue.size(), 4u);
    EXPECT_EQ(full.stats.unfinishedHighStakes, 4u);
    EXPECT_EQ(full.stats.antiFatigueLabel, "Focused Session");
    EXPECT_EQ(full.stats.antiFatigueRatio, 0.64);
}

// With no threads the value is already 15, the floor.
TEST_F(DailyBriefTest, RecoveryMinutesCountAtMostSixWindowsPerThreadAndAtLeastFifteen) {
    EXPECT_EQ(brief().stats.recoveryMinutesSaved, 15u);
    insert(ThreadRow{.id = "two", .priority = 30, .location_uris = R"(["a", "b"])"});
    // Two windows stay under the floor, so the value is still 15.
    EXPECT_EQ(brief().stats.recoveryMinutesSaved, 15u);
    insert(ThreadRow{.id = "one", .priority = 20});
    // Nine windows count as six, which brings the total to 45.
    insert(ThreadRow{.id = "nine",
                     .priority = 40,
                     .location_uris = R"(["1", "2", "3", "4", "5", "6", "7", "8", "9"])"});
    EXPECT_EQ(brief().stats.recoveryMinutesSaved, 45u);
}

TEST(BriefAgeLabel, CountsMinutesHoursThenYesterday) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // Ages under a minute, zero and negative ages all read "1m ago"; from 86400 seconds on, even
    // thirty days, the label is "Yesterday".
    const std::pair<std::int64_t, const char*> cases[] = {
        {59, "1m ago"},       {3599, "59m ago"},         {3600, "1h ago"}, {86399, "23h ago"},
        {86400, "Yesterday"}, {30 * 86400, "Yesterday"}, {-500, "1m ago"}, {0, "1m ago"},
    };
    const std::int64_t now = 1'700'000'000;
    for (const auto& [age, label] : cases) {
        EXPECT_EQ(brief::age_label(now, now - age), label) << age;
    }
    // A collector can store any time: the age saturates instead of wrapping around.
    EXPECT_EQ(brief::age_label(now, kMin), "Yesterday");
    // A timestamp of kMax lies in the future, so the age is negative and reads "1m ago".
    EXPECT_EQ(brief::age_label(now, kMax), "1m ago");
    // 0 - (kMin + 1) is exactly kMax, the largest age that fits without saturating.
    EXPECT_EQ(brief::age_label(0, kMin + 1), "Yesterday");
}

// Of the six threads the recap keeps four, newest first. "dup" shares the title key of "Contract
// review" and is dropped; "own" carries the app's own name and is dropped. The snoozed and closed
// threads are kept.
TEST_F(DailyBriefTest, RecapTakesRecentThreadsWhateverTheirStatus) {
    insert(ThreadRow{.id = "closed",
                     .title = "Contract review",
                     .status = "closed",
                     .updated_at = now() - 60,
                     .root_goal = "Sign by Friday",
                     .location_uris = R"(["https://docs.example.com/c", "C:\\c.pdf"])"});
    insert(ThreadRow{.id = "snoozed", .updated_at = now() - 7200, .snoozed_until = now() + 99});
    insert(ThreadRow{.id = "dup", .title = "contract REVIEW - v2", .updated_at = now() - 100});
    insert(ThreadRow{.id = "own", .title = "orvane-torlu-desktop", .updated_at = now()});
    insert(ThreadRow{.id = "old", .updated_at = now() - 90000, .category = "local_files"});
    insert(ThreadRow{.id = "older", .updated_at = now() - 99999});
    const DailyBrief result = brief();
    ASSERT_EQ(result.recapItems.size(), 4u);
    EXPECT_TRUE(result.priorityQueue.size() == 3u);
    const RecapItem& first = result.recapItems[0];
    EXPECT_EQ(first.threadId, "closed");
    EXPECT_EQ(first.title, "Contract review");
    // Both fields come from root_goal; "old" has no root goal and gets the generated reminder
    // instead.
    EXPECT_EQ(first.whereLeftOff, "Sign by Friday");
    EXPECT_EQ(first.goalReminder, "Sign by Friday");
    EXPECT_EQ(first.timeLabel, "1m ago");
    // primaryUri is the first location URI, and itemCount counts all of them (2).
    EXPECT_EQ(first.primaryUri, "https://docs.example.com/c");
    EXPECT_EQ(first.itemCount, 2u);
    EXPECT_EQ(result.recapItems[1].threadId, "snoozed");
    // 7200 seconds reads "2h ago"; with no location URIs, primaryUri is empty.
    EXPECT_EQ(result.recapItems[1].timeLabel, "2h ago");
    EXPECT_EQ(result.recapItems[1].primaryUri, "");
    EXPECT_EQ(result.recapItems[2].threadId, "old");
    EXPECT_EQ(result.recapItems[2].timeLabel, "Yesterday");
    EXPECT_EQ(result.recapItems[2].goalReminder, "Pick back up on \"old\".");
    EXPECT_EQ(result.recapItems[3].threadId, "older");
}

TEST_F(DailyBriefTest, HourBarsCountLocalOfficeHoursOnly) {
    // POSIX zone text: "TST-3" means local time is UTC+3.
    PinnedTimeZone zone("TST-3");  // three hours east of UTC
    // Local 09:xx, 14:xx, 22:xx and 08:xx.
    events_at(kMidnightUtc + 6 * 3600, 10, "nine-");
    events_at(kMidnightUtc + 11 * 3600 + 1800, 5, "two-");
    // Local 22:00 is outside the 8a–7p bars, so these 100 events set no peak.
    events_at(kMidnightUtc + 19 * 3600, 100, "night-");
    // 5*3600 + 3598 is 05:59:58 UTC, local 08:59:58: the last seconds of the 8a bar.
    events_at(kMidnightUtc + 5 * 3600 + 3599 - 1, 1, "eight-");
    const DailyBrief result = brief();
    ASSERT_EQ(result.hourlyCadence.size(), 12u);
    const std::vector<std::string> labels = {"8a", "9a", "10a", "11a", "12p", "1p",
                                             "2p", "3p", "4p",  "5p",  "6p",  "7p"};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(result.hourlyCadence[i].hourLabel, labels[i]);
    }
    const HourCadence& eight = result.hourlyCadence[0];
    EXPECT_EQ(eight.events, 1u);
    // The peak of 10 gives 1.0 and 5 gives 0.5; one event gives 0.18, and an empty bar keeps a
    // minimum of 0.08.
    EXPECT_EQ(eight.intensity, 0.18);
    EXPECT_FALSE(eight.isPeak);
    const HourCadence& nine = result.hourlyCadence[1];
    EXPECT_EQ(nine.events, 10u);
    EXPECT_EQ(nine.intensity, 1.0);
    EXPECT_TRUE(nine.isPeak);
    const HourCadence& two = result.hourlyCadence[6];
    EXPECT_EQ(two.events, 5u);
    EXPECT_EQ(two.intensity, 0.5);
    EXPECT_FALSE(two.isPeak);
    const HourCadence& ten = result.hourlyCadence[2];
    EXPECT_EQ(ten.events, 0u);
    EXPECT_EQ(ten.intensity, 0.08);
}

TEST_F(DailyBriefTest, HourBarsFollowHalfHourZones) {
    // A half-hour offset moves the hour boundary to 03:30 UTC.
    PinnedTimeZone zone("IST-5:30");
    // 03:29:59 and 03:30:00 UTC are local 08:59:59 and 09:00:00.
    events_at(kMidnightUtc + 3 * 3600 + 1799, 1, "a-");
    events_at(kMidnightUtc + 3 * 3600 + 1800, 2, "b-");
    const DailyBrief result = brief();
    EXPECT_EQ(result.hourlyCadence[0].events, 1u);
    EXPECT_EQ(result.hourlyCadence[1].events, 2u);
    EXPECT_TRUE(result.hourlyCadence[1].isPeak);
}

TEST_F(DailyBriefTest, EmptyHistoryGivesTwelveIdleBars) {
    const DailyBrief result = brief();
    ASSERT_EQ(result.hourlyCadence.size(), 12u);
    for (const HourCadence& bar : result.hourlyCadence) {
        EXPECT_EQ(bar.events, 0u);
        EXPECT_EQ(bar.intensity, 0.08);
        EXPECT_FALSE(bar.isPeak);
    }
    EXPECT_TRUE(result.recapItems.empty());
    EXPECT_TRUE(result.abandonedClipboard.empty());
}

// Only events whose source is "clipboard" count; w1 does not.
TEST_F(DailyBriefTest, ClipboardListsTheFourNewestTransfersWithoutTheirText) {
    PinnedTimeZone zone("TST-3");
    auto transfer = [&](const std::string& id, std::int64_t ts, const std::string& app,
                        const std::string& title, const std::string& payload) {
        insert(EventRow{.id = id,
                        .ts = ts,
                        .source = "clipboard",
                        .app = app,
                        .title = title,
                        .payload = payload});
    };
    // Sorted by time the transfers run c7, c8, c6, c5, c4, c3, c2, c1. c4, c5 and c6 name the app
    // itself by app, title or payload and are skipped, so the four newest remaining are c7, c8, c3
    // and c2, and c1 is left out.
    transfer("c1", kMidnightUtc + 100, "code", "old", "{}");
    transfer("c2", kMidnightUtc + 200, "pwsh", "",
             R"({"source_app": "chrome", "target_app": " notepad ", "char_length": 7})");
    // The secret-marked title shows as "Private text"; a char_length stored as text "12" is still
    // read.
    transfer("c3", kMidnightUtc + 300, "slack", "[REDACTED_SECRET]", R"({"char_length": "12"})");
    transfer("c4", kMidnightUtc + 400, "OrvaneTorlu", "tray", "{}");
    transfer("c5", kMidnightUtc + 500, "word", "Torlu Tray menu", "{}");
    transfer("c6", kMidnightUtc + 600, "word", "doc", R"({"note": "from orvane-torlu"})");
    // -1 and the broken JSON of c8 both give "?" chars, and no target_app falls back to "app".
    // 09:01:01 UTC shows as local "12:01".
    transfer("c7", kMidnightUtc + 9 * 3600 + 61, "excel", "Sheet", R"({"char_length": -1})");
    transfer("c8", kMidnightUtc + 700, "word", "Doc", "{broken");
    insert(EventRow{.id = "w1", .ts = kMidnightUtc + 99999, .title = "not a transfer"});

    const std::vector<ClipboardItem> items = brief().abandonedClipboard;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].id, "c7");
    EXPECT_EQ(items[0].sourceApp, "excel");
    EXPECT_EQ(items[0].targetApp, "app");
    // The preview holds a length and app names, never the copied text itself.
    EXPECT_EQ(items[0].preview, "? chars copied in excel — Sheet");
    EXPECT_EQ(items[0].timestamp, "12:01");
    EXPECT_EQ(items[1].id, "c8");
    EXPECT_EQ(items[1].preview, "? chars copied in word — Doc");
    EXPECT_EQ(items[2].id, "c3");
    EXPECT_EQ(items[2].preview, "12 chars copied in slack — Private text");
    EXPECT_EQ(items[3].id, "c2");
    // Names from the payload are trimmed and capitalised: "chrome" becomes "Chrome", " notepad "
    // becomes "Notepad".
    EXPECT_EQ(items[3].sourceApp, "Chrome");
    EXPECT_EQ(items[3].targetApp, "Notepad");
    EXPECT_EQ(items[3].preview, "7 chars copied in Chrome — Notepad");
    EXPECT_EQ(items[3].timestamp, "03:03");
}

TEST_F(DailyBriefTest, DateIsEchoedAndTheMorningReportSwitchComesFromThePolicy) {
    // Before any policy is saved the morning report is on, even for an empty date.
    EXPECT_TRUE(get_daily_brief(ctx.context, "").morningReportEnabled);
    policy::PolicyFile file = policy::load_policy(ctx.env);
    file.morning_report_enabled = false;
    ASSERT_TRUE(policy::save_policy(ctx.env, file));
    const DailyBrief result = get_daily_brief(ctx.context, "not a date");
    // A date that is not a date is echoed unchanged in both fields.
    EXPECT_EQ(result.dateIso, "not a date");
    EXPECT_EQ(result.dateLabel, "not a date");
    EXPECT_FALSE(result.morningReportEnabled);
}

TEST_F(DailyBriefTest, UnopenableDatabaseGivesAnEmptyBrief) {
    events_at(kMidnightUtc + 9 * 3600, 3, "e");
    // Events inserted before the break are not read; the brief still has twelve bars and the
    // 15-minute floor.
    break_database();
    const DailyBrief result = brief();
    EXPECT_TRUE(result.priorityQueue.empty());
    EXPECT_TRUE(result.recapItems.empty());
    EXPECT_EQ(result.hourlyCadence.size(), 12u);
    EXPECT_EQ(result.stats.recoveryMinutesSaved, 15u);
}

}  // namespace
}  // namespace torlu::store
