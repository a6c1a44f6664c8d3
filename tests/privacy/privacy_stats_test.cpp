/*
 * Tests how privacy audit statistics are built from the reason counters table and the blocked-list
 * columns of the settings row. The pure helpers come first: `privacy_reason_label` maps a reason
 * code to its display label, and `build_privacy_audit_rows` turns codes plus counters into rows
 * while adding each count to a caller's running total. The fixture then edits a real test database
 * through `sql` and reads it back through `get_privacy_stats`. That shows which rows are skipped,
 * which value wins on duplicates, and how each blocked list is parsed on its own. A database that
 * cannot be opened is the only case that makes the call fail.
 */
#include "privacy/stats/privacy_stats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "records/json_form.h"
#include "support/test_context.h"

namespace torlu::privacy {
namespace {

// The match is exact and case-sensitive: a changed letter case, a trailing space, a prefix of a
// known code, or the empty string all fall back to the generic label.
TEST(PrivacyReasonLabel, MatchesTheCodeExactly) {
    struct Case {
        std::string_view code;
        std::string_view label;
    };
    // The first eight entries are the known reason codes, in the same order the stats later report
    // them; the last five are near misses that must not match.
    const Case cases[] = {
        {"password_field", "Password Fields"},       {"password_manager", "Password Managers"},
        {"incognito_window", "Private Windows"},     {"banking_domain", "Banking Domains"},
        {"secret_file", "Secret Files (.env/.pem)"}, {"redacted_secret_token", "Redacted Tokens"},
        {"user_blocked_app", "Blocked Apps"},        {"user_blocked_domain", "Blocked Websites"},
        {"Password_Field", "Protected Activity"},    {"password_field ", "Protected Activity"},
        {"password", "Protected Activity"},          {"", "Protected Activity"},
        {"clipboard_secret", "Protected Activity"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(privacy_reason_label(c.code), c.label) << c.code;
    }
}

TEST(BuildPrivacyAuditRows, AddsToTheRunningTotalWithoutWrapping) {
    // Each counter is a pair of dropped count and last event time; "c" holds the largest int64 so
    // adding it can overflow.
    ReasonCounters counters{{"b", {5, 10}}, {"c", {std::numeric_limits<std::int64_t>::max(), 1}}};
    // Code "a" has no counter, so its row reads as zero and gets the generic label, while "b"
    // copies its pair.
    const std::array<std::string_view, 2> codes = {"a", "b"};
    std::int64_t total = 100;
    const auto rows = build_privacy_audit_rows(codes, counters, total);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].droppedCount, 0);
    EXPECT_EQ(rows[0].label, "Protected Activity");
    EXPECT_EQ(rows[1].droppedCount, 5);
    EXPECT_EQ(rows[1].lastEventUtc, 10);
    // The total is updated in place: 100 plus 0 for "a" plus 5 for "b" gives 105.
    EXPECT_EQ(total, 105);

    const std::array<std::string_view, 2> huge = {"c", "c"};
    total = 0;
    // Adding int64 max twice would wrap negative; the total instead stops at int64 max.
    build_privacy_audit_rows(huge, counters, total);
    EXPECT_EQ(total, std::numeric_limits<std::int64_t>::max());
}

// Once the running total has been clamped at an end, later counts of either sign leave it there
// rather than pulling it back.
TEST(BuildPrivacyAuditRows, ATotalPastEitherEndStaysThere) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::vector<std::int64_t> counts;
        std::int64_t total;
    };
    // Traced: 4+2+3 is 9, adding kMax clamps to kMax, and the following 1 and -1 both leave kMax;
    // {kMax-1,-1,1} never crosses an end, so it ends at kMax-1; {-5,7} simply gives 2.
    const Case cases[] = {
        {{4, 2, 3, kMax, 1, -1}, kMax},
        {{-4, kMin, -1, 1, 5}, kMin},
        {{kMax, -1}, kMax},
        {{kMax - 1, -1, 1}, kMax - 1},
        {{-5, 7}, 2},
    };
    for (const auto& c : cases) {
        ReasonCounters counters;
        std::vector<std::string> codes;
        // Each count gets its own code "r0", "r1" and so on, so that no two counts share a counter
        // entry.
        for (std::size_t i = 0; i < c.counts.size(); ++i) {
            codes.push_back("r" + std::to_string(i));
            counters[codes.back()] = ReasonCounter{c.counts[i], 0};
        }
        // The views point into `codes`, which must stay alive for the call.
        const std::vector<std::string_view> views(codes.begin(), codes.end());
        std::int64_t total = 0;
        build_privacy_audit_rows(views, counters, total);
        EXPECT_EQ(total, c.total) << ::testing::PrintToString(c.counts);
    }
}

class PrivacyStatsTest : public ::testing::Test {
  protected:
    // Opens a fresh connection for each batch, so edits are visible to the next
    // `get_privacy_stats` call.
    void sql(const std::string& statements) {
        auto connection = t.database.open();
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->execute_batch(statements)) << statements;
    }

    // Records a failed read as a test failure but still returns empty stats, so the caller's
    // checks can run.
    PrivacyStats stats() {
        auto result = get_privacy_stats(t.context);
        EXPECT_TRUE(result) << result.error();
        return result.value_or(PrivacyStats{});
    }

    testing::TestContext t;
};

// The whole compact JSON is compared, which pins the key order of the result and of each row as
// well as the order of the eight reasons.
TEST_F(PrivacyStatsTest, AFreshDatabaseReportsEightZeroRowsInOrder) {
    std::string text;
    text += to_compact_text(to_ordered_json(stats()));
    std::string expected = "{\"totalBlocked\":0,\"reasons\":[";
    // The expected text is built from `kPrivacyReasonCodes` and the label function, so it follows
    // those two rather than repeating them.
    for (std::size_t i = 0; i < kPrivacyReasonCodes.size(); ++i) {
        const std::string code(kPrivacyReasonCodes[i]);
        expected += (i ? "," : "") + std::string("{\"reason\":\"") + code + "\",\"label\":\"" +
                    std::string(privacy_reason_label(code)) +
                    "\",\"droppedCount\":0,\"lastEventUtc\":0}";
    }
    expected += "],\"blockedApps\":[],\"blockedDomains\":[]}";
    EXPECT_EQ(text, expected);
}

TEST_F(PrivacyStatsTest, ReportsTheCountersOfTheEightReasonsOnly) {
    // A negative count and an explicit time are kept as stored, a deleted row leaves its reason at
    // zero, and two rows with codes outside the eight set are added.
    sql("UPDATE privacy_audit_counts SET dropped_count = 4, last_event_utc = 11 "
        "WHERE reason = 'password_field';"
        "UPDATE privacy_audit_counts SET dropped_count = 2 WHERE reason = 'password_manager';"
        "UPDATE privacy_audit_counts SET dropped_count = 3 WHERE reason = 'incognito_window';"
        "UPDATE privacy_audit_counts SET dropped_count = -1, last_event_utc = 99 "
        "WHERE reason = 'user_blocked_domain';"
        "DELETE FROM privacy_audit_counts WHERE reason = 'secret_file';"
        "INSERT INTO privacy_audit_counts VALUES ('clipboard_secret', 7, 5);"
        "INSERT INTO privacy_audit_counts VALUES ('Password_Field', 50, 5);");
    const PrivacyStats s = stats();
    EXPECT_EQ(s.totalBlocked, 8);  // 4 + 2 + 3 - 1; the unknown codes' 57 are left out
    ASSERT_EQ(s.reasons.size(), 8u);
    EXPECT_EQ(s.reasons[0].droppedCount, 4);
    EXPECT_EQ(s.reasons[0].lastEventUtc, 11);
    // The deleted secret_file row still shows up in its place with zeros, so the list always has
    // all eight reasons.
    EXPECT_EQ(s.reasons[4].reason, "secret_file");
    EXPECT_EQ(s.reasons[4].label, "Secret Files (.env/.pem)");
    EXPECT_EQ(s.reasons[4].droppedCount, 0);
    EXPECT_EQ(s.reasons[4].lastEventUtc, 0);
    EXPECT_EQ(s.reasons[7].droppedCount, -1);
    EXPECT_EQ(s.reasons[7].lastEventUtc, 99);
}

TEST_F(PrivacyStatsTest, SkipsCounterRowsThatDoNotRead) {
    // The table as an older or foreign writer may have left it: no type checks.
    sql("DROP TABLE privacy_audit_counts;"
        "CREATE TABLE privacy_audit_counts (reason, dropped_count, last_event_utc);"
        "INSERT INTO privacy_audit_counts VALUES ('password_field', 1, 1);"
        "INSERT INTO privacy_audit_counts VALUES ('banking_domain', NULL, 1);"
        "INSERT INTO privacy_audit_counts VALUES ('banking_domain', 2.5, 1);"
        "INSERT INTO privacy_audit_counts VALUES ('secret_file', 3, 'yesterday');"
        "INSERT INTO privacy_audit_counts VALUES (X'7365637265745f66696c65', 4, 1);"
        "INSERT INTO privacy_audit_counts VALUES (CAST(X'FF' AS TEXT), 4, 1);"
        "INSERT INTO privacy_audit_counts VALUES (5, 5, 1);"
        "INSERT INTO privacy_audit_counts VALUES ('user_blocked_app', 6, 2);"
        "INSERT INTO privacy_audit_counts VALUES ('user_blocked_app', 9, 3);");
    // The table is rebuilt without column types, so rows holding NULL, a real, a text time, a blob
    // or a number as reason can be stored; each such row is left out rather than failing the read.
    const PrivacyStats s = stats();
    EXPECT_EQ(s.reasons[0].droppedCount, 1);
    EXPECT_EQ(s.reasons[3].droppedCount, 0);  // banking_domain: NULL and a real number
    EXPECT_EQ(s.reasons[3].lastEventUtc, 0);
    EXPECT_EQ(s.reasons[4].droppedCount, 0);  // secret_file: a text time and a blob reason
    EXPECT_EQ(s.reasons[6].droppedCount, 9);  // the later row wins
    EXPECT_EQ(s.reasons[6].lastEventUtc, 3);
    // Only the readable rows count: 1 for password_field plus 9 for user_blocked_app gives 10,
    // with the earlier 6 replaced, not added.
    EXPECT_EQ(s.totalBlocked, 10);
}

// Without the counters table the reasons still come out as eight zero rows, and the blocked lists
// are read from the settings row regardless.
TEST_F(PrivacyStatsTest, AMissingCountersTableStillAnswersEightZeroRows) {
    sql("DROP TABLE privacy_audit_counts;"
        "UPDATE user_settings SET blocked_apps_json = '[\"Slack\"]';");
    const PrivacyStats s = stats();
    EXPECT_EQ(s.reasons.size(), 8u);
    EXPECT_EQ(s.totalBlocked, 0);
    EXPECT_EQ(s.blockedApps, (std::vector<std::string>{"Slack"}));
}

TEST_F(PrivacyStatsTest, ReadsEachBlockedListOnItsOwn) {
    struct Case {
        const char* apps;
        const char* domains;
        std::vector<std::string> blocked_apps;
        std::vector<std::string> blocked_domains;
    };
    // Each case has apps and domains that are parsed independently: a list parses only as a whole
    // JSON array of strings with nothing after it; a non-string element, trailing text, an object,
    // a bare string or an empty column gives an empty list; surrounding whitespace and duplicates
    // are kept; and escapes decode to UTF-8.
    const Case cases[] = {
        {"not json", R"(["bank.example"])", {}, {"bank.example"}},
        {R"(["Slack", 3, "Zoom"])", R"([])", {}, {}},
        {R"( ["Zoom","Zoom"] )", R"(["a.example"] x)", {"Zoom", "Zoom"}, {}},
        {R"({"apps":["Zoom"]})", R"("bank.example")", {}, {}},
        {"", R"(["caf\u00e9.example"])", {}, {"caf\xC3\xA9.example"}},
    };
    for (const auto& c : cases) {
        auto connection = t.database.open();
        // Bound parameters store the raw text of each case exactly, including the empty string and
        // invalid JSON.
        auto update = connection->prepare(
            "UPDATE user_settings SET blocked_apps_json = ?1, blocked_domains_json = ?2");
        ASSERT_TRUE(update->bind(1, std::string_view(c.apps)));
        ASSERT_TRUE(update->bind(2, std::string_view(c.domains)));
        ASSERT_TRUE(update->run());
        const PrivacyStats s = stats();
        EXPECT_EQ(s.blockedApps, c.blocked_apps) << c.apps;
        EXPECT_EQ(s.blockedDomains, c.blocked_domains) << c.domains;
    }
}

TEST_F(PrivacyStatsTest, ListsAreEmptyWithoutAReadableSettingsRow) {
    // One column holds bytes that are not valid UTF-8, which makes the whole settings row
    // unreadable rather than just that list.
    sql("UPDATE user_settings SET blocked_apps_json = '[\"Slack\"]', "
        "blocked_domains_json = CAST(X'5B22FF225D' AS TEXT);");
    PrivacyStats s = stats();
    EXPECT_TRUE(s.blockedApps.empty());  // the other column is not UTF-8: both lists go
    EXPECT_TRUE(s.blockedDomains.empty());

    // With the settings row deleted, both lists are empty, yet the counters are still read, so the
    // total is 2.
    sql("UPDATE user_settings SET blocked_domains_json = '[]';"
        "UPDATE privacy_audit_counts SET dropped_count = 2 WHERE reason = 'secret_file';"
        "DELETE FROM user_settings;");
    s = stats();
    EXPECT_TRUE(s.blockedApps.empty());
    EXPECT_EQ(s.totalBlocked, 2);
}

TEST_F(PrivacyStatsTest, ADatabaseThatCannotOpenFailsWithTheOpenersText) {
    // A regular file named "blocker" sits where the database's folder would need to be, so the
    // database can't be created under it.
    std::ofstream(t.dir / "blocker") << "x";
    const auto path = t.dir / "blocker" / "torlu.db";
    // The environment variable points the database path into that blocked location.
    t.env.set("ORVANE_TORLU_DB", path.string());
    auto result = get_privacy_stats(t.context);
    ASSERT_FALSE(result);
    // The error message is the opener's message followed by the full path it tried.
    EXPECT_EQ(result.error(), "unable to open database file: " + path.string());
}

}  // namespace
}  // namespace torlu::privacy
