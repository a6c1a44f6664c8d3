/*
 * Checks build_work_thread, which turns a stored WorkThreadRow and a clock into the WorkThread
 * shown to the user. Stored fields are copied as they are, while the title, badge, high-stakes
 * flag, chips, summary, reason pills and window count are derived from the location JSON,
 * category, scores and snooze time. Each table-driven test starts from plain_row and changes only
 * the fields under test. The last test feeds built threads to where_left_off_text, which picks its
 * sentence from the same derived data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/fake/fake_clock.h"
#include "store/threads/open_threads.h"
#include "store/work_memory_fixture.h"

namespace torlu::store {
namespace {

// Serves both as the fake clock's time and as the base for updated_at and snooze times.
constexpr std::int64_t kNow = 1'700'000'000;

// A plain open thread: no locations, no scores, not snoozed.
WorkThreadRow plain_row() {
    WorkThreadRow row;
    row.thread_id = "t1";
    row.title = "Quarterly plan";
    row.category = "general";
    row.status = "open";
    row.location_uris = "[]";
    row.updated_at = kNow - 60;
    return row;
}

class BuilderTest : public ::testing::Test {
  protected:
    // Uses the test's own clock, so clock.set changes what counts as snoozed.
    WorkThread build(WorkThreadRow row) { return build_work_thread(std::move(row), clock); }
    platform::FakeClock clock{kNow};
};

TEST_F(BuilderTest, CopiesStoredFieldsUnchanged) {
    WorkThreadRow row = plain_row();
    // Whitespace, scores, priority and even a negative snooze are kept as stored; the three
    // locations, duplicate included, give a window count of 3.
    row.root_goal = "  ship it ";
    row.drift_notes = " notes ";
    row.effort_score = 0.5;
    row.stakes_score = 3.0;
    row.priority = 12.5;
    row.snoozed_until = -5;
    row.location_uris = R"(["b.txt", "a.txt", "b.txt"])";
    const WorkThread t = build(row);
    EXPECT_EQ(t.threadId, "t1");
    EXPECT_EQ(t.category, "general");
    EXPECT_EQ(t.status, "open");
    EXPECT_EQ(t.rootGoal, "  ship it ");
    EXPECT_EQ(t.driftNotes, " notes ");
    EXPECT_EQ(t.effortScore, 0.5);
    EXPECT_EQ(t.stakesScore, 3.0);
    EXPECT_EQ(t.priority, 12.5);
    EXPECT_EQ(t.snoozedUntil, -5);
    EXPECT_EQ(t.updatedAt, kNow - 60);
    EXPECT_EQ(t.locationUris, (std::vector<std::string>{"b.txt", "a.txt", "b.txt"}));
    EXPECT_EQ(t.windowCount, 3u);
}

TEST_F(BuilderTest, DisplayTitleRules) {
    const std::string long_path =
        "C:\\Users\\me\\projects\\very-long-folder-name\\another-level\\"
        "design-notes.md";
    // The long inputs must be over 64 characters, since the short paths below keep their full
    // text.
    ASSERT_GT(long_path.size(), 64u);
    const std::string long_posix =
        "/home/me/Documents/Archive/2024/Quarterly reviews/Harbor brief.docx";
    ASSERT_GT(long_posix.size(), 64u);
    // Long, but a sentence that only holds a "/" is not a path.
    const std::string long_sentence =
        "Compare the A/B results with last quarter's numbers before the review";
    ASSERT_GT(long_sentence.size(), 64u);
    struct Case {
        std::string title;
        std::string category;
        std::string locations;
        std::string expected;
    };
    // A long path becomes its last component, or "" with a trailing separator; ".exe" is dropped
    // even from a short title, but "BUILD.EXE" is kept. A local_files thread with at least two
    // locations whose first location's folder matches the trimmed title without case gets " · N
    // files"; other folders, bare names, a single location or another category leave the title
    // alone.
    const Case cases[] = {
        {long_path, "general", "[]", "design-notes.md"},
        {"C:\\Tools\\build.exe.exe", "general", "[]", "build"},
        {"C:\\Tools\\BUILD.EXE", "general", "[]", "BUILD.EXE"},
        {"C:\\Tools\\notes.md", "general", "[]", "C:\\Tools\\notes.md"},
        {long_path + "\\", "general", "[]", ""},
        {"  *[REDACTED_SECRET].txt  ", "general", "[]", "Private Note"},
        {"Specs ", "local_files", R"(["C:\\work\\specs\\a.md","b.md","c.md"])", "Specs · 3 files"},
        {"Specs", "local_files", R"(["C:\\work\\SRC\\a.md","b.md","c.md"])", "Specs"},
        {"Specs", "local_files", R"(["C:/app/Desktop-App/a.md","b.md"])", "Specs"},
        {"Specs", "local_files", R"(["a.md","b.md","c.md"])", "Specs"},
        {"Specs", "local_files", R"(["C:\\work\\specs\\a.md"])", "Specs"},
        {"Specs", "engineering", R"(["C:\\work\\specs\\a.md","b.md"])", "Specs"},
        {long_posix, "general", "[]", "Harbor brief.docx"},
        {" " + long_posix + " ", "general", "[]", "Harbor brief.docx"},
        {"/opt/tools/build.exe", "general", "[]", "build"},
        {"/home/me/notes.md", "general", "[]", "/home/me/notes.md"},
        {long_posix + "/", "general", "[]", ""},
        {long_sentence, "general", "[]", long_sentence},
        {long_posix, "local_files", R"(["/home/me/specs/a.md","b.md"])", "Harbor brief.docx"},
        {"Specs", "local_files", R"(["/home/me/specs/a.md","/home/me/b.md"])", "Specs · 2 files"},
        {"Specs", "local_files", R"(["/home/me/Src/a.md","/home/me/b.md"])", "Specs"},
    };
    // A long text holding "/" stays whole, and spaces around a long path are trimmed before the
    // last component is taken.
    for (const auto& c : cases) {
        WorkThreadRow row = plain_row();
        row.title = c.title;
        row.category = c.category;
        row.location_uris = c.locations;
        EXPECT_EQ(build(row).title, c.expected) << c.title << " / " << c.locations;
    }
}

TEST_F(BuilderTest, BadgeAndHighStakesFlag) {
    struct Case {
        double priority;
        double stakes;
        std::int64_t snoozed_until;
        const char* category;
        const char* locations;
        const char* badge;
        bool high;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Snoozed wins first, and kNow itself is no longer snoozed. Then priority 65 or stakes 25 give
    // High Priority and set the flag, while 64.9 and 24.9 do not. Then two or more locations pick
    // by category, and otherwise or for NaN scores the badge is Recent Activity.
    const Case cases[] = {
        {90, 0, kNow + 1, "general", "[]", "Snoozed", true},
        {65, 0, kNow, "general", "[]", "High Priority", true},
        {64.9, 25, 0, "general", "[]", "High Priority", true},
        {64.9, 24.9, 0, "my_browser_tabs", R"(["a","b"])", "Saved Tabs", false},
        {10, 0, 0, "Browser", R"(["a","b"])", "Active Project", false},
        {10, 0, 0, "general", R"(["a"])", "Recent Activity", false},
        {nan, nan, 0, "general", "[]", "Recent Activity", false},
    };
    for (const auto& c : cases) {
        WorkThreadRow row = plain_row();
        row.priority = c.priority;
        row.stakes_score = c.stakes;
        row.snoozed_until = c.snoozed_until;
        row.category = c.category;
        row.location_uris = c.locations;
        const WorkThread t = build(row);
        EXPECT_EQ(t.stakesBadge, c.badge) << c.priority << " " << c.category;
        EXPECT_EQ(t.isHighStakes, c.high) << c.priority << " " << c.stakes;
    }
}

TEST_F(BuilderTest, ChipsAreDistinctAndAtMostFour) {
    WorkThreadRow row = plain_row();
    row.location_uris =
        R"(["https://a.com/1","https://www.a.com/2","http://a.com","https://user:pw@a.com/x","https://a.com?q"])";
    EXPECT_EQ(build(row).chips, (std::vector<ThreadChip>{{"a.com", "tab"}}));

    // The same label counts again as a different kind: bare "a.com" is a file chip. Paths give
    // their file name, and the list stops at four, so d.md and e.md are dropped.
    row.location_uris = R"(["https://a.com","a.com","C:\\x\\b.md","/y/c.md","d.md","e.md"])";
    EXPECT_EQ(build(row).chips,
              (std::vector<ThreadChip>{
                  {"a.com", "tab"}, {"a.com", "file"}, {"b.md", "file"}, {"c.md", "file"}}));

    // With no locations, an engineering thread gets a single Workspace app chip.
    row.category = "engineering";
    row.location_uris = "[]";
    EXPECT_EQ(build(row).chips, (std::vector<ThreadChip>{{"Workspace", "app"}}));
}

TEST_F(BuilderTest, MalformedLocationListsCountAsNoLocations) {
    // Objects, mixed or nested arrays, trailing text, a byte-order mark, null and empty text all
    // count as no list; a thread still reports one window and a "1 location" pill.
    for (const char* text : {R"({"a":"b"})", R"(["a", 1])", "[\"a\"] x", "not json", "",
                             "\xEF\xBB\xBF[\"a\"]", "null", "[[\"a\"]]"}) {
        WorkThreadRow row = plain_row();
        row.location_uris = text;
        const WorkThread t = build(row);
        EXPECT_TRUE(t.locationUris.empty()) << text;
        EXPECT_EQ(t.windowCount, 1u) << text;
        EXPECT_EQ(t.stakesBadge, "Recent Activity") << text;
        EXPECT_EQ(t.reasonPills, (std::vector<std::string>{"1 location"})) << text;
    }
    WorkThreadRow row = plain_row();
    // Whitespace around a valid array is accepted.
    row.location_uris = " \t\r\n[\"a\"]\n ";
    EXPECT_EQ(build(row).locationUris, (std::vector<std::string>{"a"}));
}

TEST_F(BuilderTest, SummaryRules) {
    struct Case {
        const char* drift;
        const char* goal;
        const char* category;
        const char* locations;
        const char* expected;
    };
    // Non-empty drift notes win even when blank, then the goal, then "N items ready — " with at
    // most two distinct labels from all N locations. A local_files thread with none gets the
    // saved-session sentence.
    const Case cases[] = {
        {"  ", "goal", "general", "[]", "  "},
        {"", "finish the deck", "general", R"(["a.md"])", "finish the deck"},
        {"", "", "general", R"(["C:\\x\\a.md"])", "1 item ready — a.md"},
        {"", "", "general", R"(["a.md","a.md","a.md"])", "3 items ready — a.md"},
        {"", "", "general", R"(["https://x.io/1","b.md","c.md"])", "3 items ready — x.io, b.md"},
        {"", "", "local_files", "[]", "Files session saved locally and ready to reopen."},
    };
    for (const auto& c : cases) {
        WorkThreadRow row = plain_row();
        row.drift_notes = c.drift;
        row.root_goal = c.goal;
        row.category = c.category;
        row.location_uris = c.locations;
        EXPECT_EQ(build(row).summary, c.expected) << c.locations;
    }
}

TEST_F(BuilderTest, ReasonPills) {
    using Pills = std::vector<std::string>;
    struct Case {
        double stakes;
        double effort;
        const char* drift;
        const char* locations;
        std::int64_t snoozed_until;
        Pills expected;
    };
    // Stakes 20 gives "Important task", which becomes "Unsent draft / high stakes" at 25 or when
    // the drift holds "format" in any case. Effort from 1 is rounded to minutes (2.5 → 3, 1.49 →
    // 1) and infinity saturates at the int64 maximum. With a snooze running, the third pill is
    // Snoozed rather than the drift one.
    const Case cases[] = {
        {20, 0, "", "[]", 0, {"Important task", "1 location"}},
        {20,
         0,
         "please reFORMat the table",
         "[]",
         0,
         {"Unsent draft / high stakes", "1 location", "Focus drift noted"}},
        {25, 0.99, "", R"(["a","b"])", 0, {"Unsent draft / high stakes", "2 locations"}},
        {0, 1.0, "", R"(["a"])", 0, {"1m active effort", "1 location"}},
        {0, 2.5, "", "[]", 0, {"3m active effort", "1 location"}},
        {0, 1.49, "", "[]", 0, {"1m active effort", "1 location"}},
        {0,
         std::numeric_limits<double>::infinity(),
         "",
         "[]",
         0,
         {"9223372036854775807m active effort", "1 location"}},
        {30,
         0,
         "some drift",
         "[]",
         kNow + 10,
         {"Unsent draft / high stakes", "1 location", "Snoozed"}},
        {14.9, 0, " \t ", "[]", kNow, {"1 location"}},
    };
    for (const auto& c : cases) {
        WorkThreadRow row = plain_row();
        row.stakes_score = c.stakes;
        row.effort_score = c.effort;
        row.drift_notes = c.drift;
        row.location_uris = c.locations;
        row.snoozed_until = c.snoozed_until;
        EXPECT_EQ(build(row).reasonPills, c.expected) << c.stakes << " " << c.effort;
    }
}

TEST_F(BuilderTest, SnoozeFollowsThePinnedClock) {
    WorkThreadRow row = plain_row();
    row.snoozed_until = kNow + 100;
    EXPECT_EQ(build(row).stakesBadge, "Snoozed");
    clock.set(kNow + 100);
    EXPECT_EQ(build(row).stakesBadge, "Recent Activity");
    // With the clock at 0 after clamping, an end of 1 is still ahead.
    clock.set(-50);  // a clock before 1970 reads as 0
    row.snoozed_until = 1;
    EXPECT_EQ(build(row).stakesBadge, "Snoozed");
}

TEST(WhereLeftOffText, PicksTheFirstRuleThatApplies) {
    platform::FakeClock clock{kNow};
    struct Case {
        const char* goal;
        const char* category;
        const char* locations;
        const char* expected;
    };
    // A non-blank goal is returned untrimmed. Otherwise local_files or a lone "Files" location
    // falls back to the title. Other threads name their first chip and count, with "httpfoo" not
    // read as a URL. An engineering thread asks to review and wrap up instead.
    const Case cases[] = {
        {" keep this as stored ", "general", "[]", " keep this as stored "},
        {"  ", "local_files", "[]", "Pick back up on \"Quarterly plan\"."},
        {"", "general", R"(["C:\\x\\Files"])", "Pick back up on \"Quarterly plan\"."},
        {"", "general", R"(["https://docs.io/a","b.md"])",
         "Pick up where you left off in docs.io (2 saved)."},
        {"", "general", R"(["C:\\x\\a.md","httpfoo"])",
         "Pick up where you left off in a.md (2 saved)."},
        {"", "engineering", R"(["C:\\x\\a.md","htt"])", "Review and wrap up a.md (Workspace)."},
    };
    for (const auto& c : cases) {
        WorkThreadRow row = plain_row();
        row.root_goal = c.goal;
        row.category = c.category;
        row.location_uris = c.locations;
        EXPECT_EQ(where_left_off_text(build_work_thread(row, clock)), c.expected) << c.locations;
    }
}

}  // namespace
}  // namespace torlu::store
