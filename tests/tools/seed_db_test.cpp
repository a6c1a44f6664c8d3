/*
 * Tests the database seeder and its command line. A suite-wide fixture seeds one database with
 * small_options, and each test reads it through Reader, a connection opened the way the
 * application opens the file, checking counts, payload shapes, thread buckets, file paths, time
 * spread, edges and counters. Standalone tests seed their own files to check that output repeats
 * for the same seed and clock, that tiny and empty sizes work, and that bad options, existing
 * files and unusable locations are refused. The last two check parse_command_line's flags,
 * defaults and error texts.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/fake/fake_environment.h"
#include "records/json.h"
#include "seed-db/command_line.h"
#include "seed-db/event_plan.h"
#include "seed-db/seeder.h"
#include "store/database.h"
#include "support/temp_dir.h"

namespace torlu::seeder {
namespace {

using torlu::testing::TempDir;

// The clock every seed is pinned to; kDay is in seconds, so 30 days are 2,592,000 seconds before
// kNow.
constexpr std::int64_t kNow = 1'750'000'000;
constexpr std::int64_t kDay = 86'400;

// Every size is well above zero, with clipboard transfers at 300 of the 6000 events.
SeedOptions small_options() {
    return SeedOptions{
        .seed = 7, .events = 6000, .threads = 120, .edges = 900, .clipboard = 300, .now = kNow};
}

// A read connection opened the way the application opens the file.
class Reader {
  public:
    explicit Reader(const std::filesystem::path& db) {
        // The database takes its path from this variable, which is set on the fake environment,
        // not the process's real one.
        env_.set("ORVANE_TORLU_DB", db.string());
        auto opened = database_.open();
        EXPECT_TRUE(opened) << opened.error();
        connection_ = std::make_unique<store::Connection>(std::move(*opened));
    }

    std::int64_t integer(const std::string& sql) {
        auto rows = texts(sql);
        EXPECT_EQ(rows.size(), 1u) << sql;
        // -1 when there is no row; a value that is not a number, such as "<null>" for a NULL,
        // makes std::stoll throw.
        return rows.empty() ? -1 : std::stoll(rows.front());
    }

    // Every count query counts at least one row.
    void expect_rows(std::span<const std::string> counts) {
        for (const auto& sql : counts) {
            EXPECT_GT(integer(sql), 0) << sql;
        }
    }

    // Every row as its columns joined with '|', for comparisons and scans.
    std::vector<std::string> texts(const std::string& sql) {
        // Rows are read until step answers false; a NULL column becomes "<null>", so a row (1,
        // NULL) reads "1|<null>".
        std::vector<std::string> rows;
        auto statement = connection_->prepare(sql);
        EXPECT_TRUE(statement) << sql << ": " << statement.error();
        if (!statement) {
            return rows;
        }
        while (true) {
            auto step = statement->step();
            EXPECT_TRUE(step) << step.error();
            if (!step || !*step) {
                return rows;
            }
            std::string row;
            for (int i = 0; i < statement->column_count(); ++i) {
                const auto* text = sqlite3_column_text(statement->handle(), i);
                row += (i ? "|" : "") +
                       std::string(text ? reinterpret_cast<const char*>(text) : "<null>");
            }
            rows.push_back(std::move(row));
        }
    }

  private:
    // env_ is declared before database_ because database_ is built from it, and members are
    // initialised in declaration order.
    platform::FakeEnvironment env_;
    store::Database database_{env_};
    std::unique_ptr<store::Connection> connection_;
};

class SeededDatabase : public ::testing::Test {
  protected:
    // The database is seeded once for the whole suite into the static dir_, and its summary is
    // kept for the tests to compare against.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        auto summary = seed_database(path(), small_options());
        ASSERT_TRUE(summary) << summary.error();
        summary_ = *summary;
    }
    static void TearDownTestSuite() { dir_.reset(); }
    static std::filesystem::path path() { return *dir_ / "fixture.db"; }

    static std::unique_ptr<TempDir> dir_;
    static SeedSummary summary_;
    // Each test gets its own Reader, built after the suite's setup has created the file.
    Reader reader{path()};
};

std::unique_ptr<TempDir> SeededDatabase::dir_;
SeedSummary SeededDatabase::summary_;

TEST_F(SeededDatabase, HasTheRequestedCountsAndTheApplicationsOwnSeedRows) {
    EXPECT_EQ(summary_.events, 6000u);
    EXPECT_EQ(summary_.threads, 120u);
    EXPECT_EQ(summary_.edges, 900u);
    EXPECT_EQ(summary_.clipboard, 300u);
    EXPECT_EQ(reader.integer("SELECT COUNT(*) FROM raw_events"), 6000);
    EXPECT_EQ(reader.integer("SELECT COUNT(*) FROM work_threads"), 120);
    EXPECT_EQ(reader.integer("SELECT COUNT(*) FROM thread_edges"), 900);
    EXPECT_EQ(reader.integer("SELECT COUNT(*) FROM raw_events WHERE source_hook = 'clipboard'"),
              300);
    // The summary's 48-hour count must equal a count over ts_utc strictly after kNow minus two
    // days.
    EXPECT_EQ(reader.integer("SELECT COUNT(*) FROM raw_events WHERE ts_utc > " +
                             std::to_string(kNow - 2 * kDay)),
              static_cast<std::int64_t>(summary_.events_last_48h));

    // Created by the application's schema set-up, not by the seeder.
    EXPECT_EQ(reader.texts("SELECT value FROM sync_state WHERE key = 'schema_version'"),
              std::vector<std::string>{"2"});
    // The settings row, the eight privacy counters, the index and WAL mode come from the
    // application's schema set-up.
    EXPECT_EQ(reader.integer("SELECT COUNT(*) FROM user_settings WHERE id = 1"), 1);
    EXPECT_EQ(reader.integer("SELECT COUNT(*) FROM privacy_audit_counts"), 8);
    EXPECT_EQ(reader.integer("SELECT COUNT(*) FROM sqlite_master WHERE name = "
                             "'idx_work_threads_snoozed'"),
              1);
    EXPECT_EQ(reader.texts("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

TEST_F(SeededDatabase, RecordsEverySourceWithValidPayloads) {
    // Every event kind must appear at least once under its source_hook text.
    for (const EventKind kind : kAllEventKinds) {
        EXPECT_GT(reader.integer("SELECT COUNT(*) FROM raw_events WHERE source_hook = '" +
                                 std::string(source_hook(kind)) + "'"),
                  0)
            << source_hook(kind);
    }

    // Tallies the payload shapes per source: browser events with and without a url, filesystem
    // events naming file_path or path, and clipboard lengths stored as text or as a number.
    struct KeyTally {
        int url = 0, domain = 0, dirty_form = 0, missing_url = 0;
        int file_path = 0, path = 0, file_without_path = 0;
        int source_app = 0, target_app = 0, length_text = 0, length_number = 0;
    } tally;
    for (const std::string& row :
         reader.texts("SELECT source_hook, payload_json FROM raw_events")) {
        const auto bar = row.find('|');
        const std::string hook = row.substr(0, bar);
        // Parsing without exceptions turns invalid text into a value that is not an object, which
        // the ASSERT reports with the row.
        const Json payload = Json::parse(row.substr(bar + 1), nullptr, false);
        ASSERT_TRUE(payload.is_object()) << row;
        if (hook == "browser_mv3") {
            tally.url += payload.contains("url") && payload["url"].is_string();
            tally.missing_url += !payload.contains("url");
            tally.domain += payload.contains("domain") && payload["domain"].is_string();
            tally.dirty_form +=
                payload.contains("dirty_form") && payload["dirty_form"].is_boolean();
        } else if (hook == "filesystem") {
            const bool file_path =
                payload.contains("file_path") && payload["file_path"].is_string();
            const bool path = payload.contains("path") && payload["path"].is_string();
            tally.file_path += file_path;
            tally.path += path;
            tally.file_without_path += !file_path && !path;
        } else if (hook == "clipboard") {
            tally.source_app += payload.contains("source_app") && payload["source_app"].is_string();
            tally.target_app += payload.contains("target_app") && payload["target_app"].is_string();
            tally.length_text +=
                payload.contains("char_length") && payload["char_length"].is_string();
            tally.length_number +=
                payload.contains("char_length") && payload["char_length"].is_number();
        }
    }
    EXPECT_GT(tally.url, 0);
    EXPECT_GT(tally.missing_url, 0);
    EXPECT_GT(tally.domain, 0);
    EXPECT_GT(tally.dirty_form, 0);
    EXPECT_GT(tally.file_path, 0);
    EXPECT_GT(tally.path, 0);
    EXPECT_EQ(tally.file_without_path, 0);
    // Every clipboard row has a source_app, so the tally equals the 300 transfers requested.
    EXPECT_EQ(tally.source_app, 300);
    EXPECT_GT(tally.target_app, 0);
    EXPECT_GT(tally.length_text, tally.length_number);
    EXPECT_GT(tally.length_number, 0);
}

TEST_F(SeededDatabase, ThreadsFillEveryBucketAndCategory) {
    const std::string now = std::to_string(kNow);
    // Open threads whose snooze has ended by now fall into three priority buckets split at 65 and
    // 35: 70 is high, 50 middle, 20 low.
    const std::string open_unsnoozed = "status = 'open' AND snoozed_until <= " + now;
    const std::string counts[] = {
        "SELECT COUNT(*) FROM work_threads WHERE " + open_unsnoozed + " AND priority >= 65.0",
        "SELECT COUNT(*) FROM work_threads WHERE " + open_unsnoozed +
            " AND priority >= 35.0 AND priority < 65.0",
        "SELECT COUNT(*) FROM work_threads WHERE " + open_unsnoozed + " AND priority < 35.0",
        "SELECT COUNT(*) FROM work_threads WHERE status = 'closed'",
        "SELECT COUNT(*) FROM work_threads WHERE status = 'open' AND snoozed_until > " + now,
        "SELECT COUNT(*) FROM work_threads WHERE snoozed_until > 0 AND snoozed_until <= " + now,
        "SELECT COUNT(*) FROM work_threads WHERE stakes_score >= 25.0",
        "SELECT COUNT(*) FROM work_threads WHERE effort_score < 1.0",
        "SELECT COUNT(*) FROM work_threads WHERE location_uris = '[]'",
        "SELECT COUNT(*) FROM work_threads WHERE drift_notes <> ''",
        "SELECT COUNT(*) FROM work_threads WHERE root_goal <> ''",
    };
    reader.expect_rows(counts);
    // No thread may fall outside 0 to 100 in priority, or outside the last 30 days in updated_at.
    EXPECT_EQ(reader.integer("SELECT COUNT(*) FROM work_threads WHERE priority < 0 OR priority > "
                             "100 OR updated_at > " +
                             now + " OR updated_at < " + std::to_string(kNow - 30 * kDay)),
              0);

    const auto categories = reader.texts("SELECT DISTINCT category FROM work_threads");
    const std::set<std::string> present(categories.begin(), categories.end());
    for (const char* wanted : {"local_files", "engineering", "browser_tabs", "general"}) {
        EXPECT_TRUE(present.contains(wanted)) << wanted;
    }

    // Each location_uris must be a JSON array of strings.
    for (const std::string& uris : reader.texts("SELECT location_uris FROM work_threads")) {
        const Json list = Json::parse(uris, nullptr, false);
        ASSERT_TRUE(list.is_array()) << uris;
        for (const auto& entry : list) {
            EXPECT_TRUE(entry.is_string()) << uris;
        }
    }
}

TEST_F(SeededDatabase, IncludesTheApplicationsOwnWindowsAndRedactedSecrets) {
    // The same conditions the thread lists use to leave the application's windows out.
    for (const char* pattern :
         {"%orvanetorlu.collector%", "%orvane-torlu-desktop%", "%orvane~1.exe%"}) {
        // lower(title) against lowercase patterns makes the match case-insensitive.
        EXPECT_GT(reader.integer("SELECT COUNT(*) FROM work_threads WHERE lower(title) LIKE '" +
                                 std::string(pattern) + "'"),
                  0)
            << pattern;
    }
    const std::string event_counts[] = {
        "SELECT COUNT(*) FROM raw_events WHERE lower(app_name) LIKE '%orvane%' AND source_hook "
        "<> 'clipboard'",
        "SELECT COUNT(*) FROM raw_events WHERE lower(window_title) LIKE '%torlu tray%'",
        "SELECT COUNT(*) FROM raw_events WHERE source_hook = 'clipboard' AND "
        "lower(payload_json) LIKE '%orvane-torlu%'",
        "SELECT COUNT(*) FROM raw_events WHERE source_hook = 'clipboard' AND "
        "lower(app_name) LIKE '%orvane%'",
        "SELECT COUNT(*) FROM raw_events WHERE window_title LIKE '%[REDACTED_SECRET]%'",
        "SELECT COUNT(*) FROM raw_events WHERE payload_json LIKE '%*[REDACTED_SECRET].txt%'",
        "SELECT COUNT(*) FROM work_threads WHERE title LIKE '%[REDACTED_SECRET]%'",
        "SELECT COUNT(*) FROM work_threads WHERE location_uris LIKE '%[REDACTED_SECRET]%'",
    };
    reader.expect_rows(event_counts);
}

// A demo restore opens what the threads point at: the paths are this system's, and the files of
// the threads' locations exist beside the database (all but the redacted ones); some files that
// only events name are missing, as moved or deleted files are.
TEST_F(SeededDatabase, FilePathsAreThisSystemsAndThreadsPointAtRealFiles) {
    // The other separator is '\\' where paths use '/', and the reverse, so no stored path may mix
    // the two.
    constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
    constexpr char kOtherSeparator = kSeparator == '/' ? '\\' : '/';
    // Files are written under seed-db-files/home beside the database, so every local path must
    // start there.
    const std::string root = (*dir_ / "seed-db-files" / "home").string() + kSeparator;
    std::size_t present = 0;
    for (const std::string& row : reader.texts("SELECT location_uris FROM work_threads")) {
        for (const Json& location : Json::parse(row)) {
            const std::string text = location.get<std::string>();
            // Web locations are not files and are skipped.
            if (text.starts_with("http://") || text.starts_with("https://")) {
                continue;
            }
            EXPECT_TRUE(text.starts_with(root)) << text;
            EXPECT_EQ(text.find(kOtherSeparator), std::string::npos) << text;
            if (text.find("[REDACTED_SECRET]") != std::string::npos) {
                EXPECT_FALSE(std::filesystem::exists(text)) << text;
            } else {
                EXPECT_TRUE(std::filesystem::is_regular_file(text)) << text;
                ++present;
            }
        }
    }
    // More than 20 of the threads' locations must exist as regular files.
    EXPECT_GT(present, 20u);

    std::size_t event_files = 0, missing = 0;
    for (const std::string& row :
         reader.texts("SELECT payload_json FROM raw_events WHERE source_hook = 'filesystem'")) {
        const Json payload = Json::parse(row);
        // file_path is preferred, then path; a payload with neither gives "", which fails the
        // prefix check.
        const std::string path = payload.value("file_path", payload.value("path", std::string()));
        EXPECT_TRUE(path.starts_with(root)) << path;
        ++event_files;
        missing += !std::filesystem::exists(path);
    }
    EXPECT_GT(event_files, 0u);
    EXPECT_GT(missing, 0u);
    // Some event files are missing but not all of them.
    EXPECT_LT(missing, event_files);
}

TEST_F(SeededDatabase, EventsCoverThirtyDaysAndCrowdTheLastTwo) {
    // The earliest event lies within 30 days but before 20 days ago, and the latest is no later
    // than kNow.
    EXPECT_GE(reader.integer("SELECT MIN(ts_utc) FROM raw_events"), kNow - 30 * kDay);
    EXPECT_LE(reader.integer("SELECT MAX(ts_utc) FROM raw_events"), kNow);
    EXPECT_LT(reader.integer("SELECT MIN(ts_utc) FROM raw_events"), kNow - 20 * kDay);
    // 48 hours are a fifteenth of the span; they hold far more than a fifteenth of the events.
    EXPECT_GT(summary_.events_last_48h, summary_.events / 5);
    // Event ids follow capture order.
    EXPECT_EQ(reader.integer("SELECT COUNT(*) FROM (SELECT ts_utc, LAG(ts_utc) OVER (ORDER BY "
                             "event_id) AS previous FROM raw_events) WHERE ts_utc < previous"),
              0);
}

TEST_F(SeededDatabase, EdgesLinkEventsOfOneExistingThread) {
    // Only edges that find both events and their thread, run forward in time and weigh in (0, 1]
    // are counted, so each of the 900 must pass.
    EXPECT_EQ(reader.integer("SELECT COUNT(*) FROM thread_edges e "
                             "JOIN raw_events f ON f.event_id = e.from_event_id "
                             "JOIN raw_events t ON t.event_id = e.to_event_id "
                             "JOIN work_threads w ON w.thread_id = e.thread_id "
                             "WHERE f.ts_utc <= t.ts_utc AND e.weight > 0 AND e.weight <= 1"),
              900);
    EXPECT_GT(reader.integer("SELECT COUNT(DISTINCT thread_id) FROM thread_edges"), 10);
    EXPECT_GT(reader.integer("SELECT COUNT(DISTINCT signal_type) FROM thread_edges"), 3);
}

TEST_F(SeededDatabase, CollectorHeartbeatAndPrivacyCountersAreRecent) {
    // The heartbeat must lie in the last 45 seconds: greater than kNow - 46 and no greater than
    // kNow.
    const std::int64_t heartbeat =
        reader.integer("SELECT value FROM sync_state WHERE key = 'collector_heartbeat_utc'");
    EXPECT_LE(heartbeat, kNow);
    EXPECT_GT(heartbeat, kNow - 46);
    EXPECT_GT(reader.integer("SELECT SUM(dropped_count) FROM privacy_audit_counts"), 0);
    // Counters that dropped anything must carry a last event inside the 30 days.
    EXPECT_EQ(reader.integer("SELECT COUNT(*) FROM privacy_audit_counts WHERE dropped_count > 0 "
                             "AND (last_event_utc > " +
                             std::to_string(kNow) + " OR last_event_utc < " +
                             std::to_string(kNow - 30 * kDay) + ")"),
              0);
}

// Every row of every table (the settings row and the kept counts included), each table in
// rowid order, behind its name.
std::vector<std::string> fixture_rows(const std::filesystem::path& db) {
    // Tables in name order and rows in rowid order, so that two files compare equal exactly when
    // their contents do.
    Reader reader(db);
    std::vector<std::string> rows;
    for (const std::string& table :
         reader.texts("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        rows.push_back("table " + table);
        auto table_rows = reader.texts("SELECT * FROM \"" + table + "\" ORDER BY rowid");
        rows.insert(rows.end(), table_rows.begin(), table_rows.end());
    }
    return rows;
}

TEST(SeedDatabase, SameSeedAndNowGiveTheSameRows) {
    TempDir dir;
    SeedOptions options = small_options();
    // Four files are seeded: a and b identically, c with the next seed, d an hour later, each of
    // which must change the rows.
    options.events = 1500;
    options.threads = 40;
    options.edges = 200;
    options.clipboard = 75;
    ASSERT_TRUE(seed_database(dir / "a.db", options));
    ASSERT_TRUE(seed_database(dir / "b.db", options));
    options.seed += 1;
    ASSERT_TRUE(seed_database(dir / "c.db", options));
    options.seed -= 1;
    options.now += 3600;
    ASSERT_TRUE(seed_database(dir / "d.db", options));

    const auto first = fixture_rows(dir / "a.db");
    // A lower bound of 1500 events, 40 threads and 200 edges plus fixed rows, 8 privacy counters
    // and 1 settings row among them; the table-name lines come on top.
    EXPECT_GE(first.size(), 1500u + 40 + 200 + 3 + 8 + 1);
    EXPECT_EQ(first, fixture_rows(dir / "b.db"));
    EXPECT_EQ(Reader(dir / "a.db").integer("SELECT updated_at FROM user_settings"), kNow)
        << "the settings row is dated by --now, not by the wall clock";
    EXPECT_NE(first, fixture_rows(dir / "c.db"));
    EXPECT_NE(first, fixture_rows(dir / "d.db"));
}

TEST(SeedDatabase, TinyAndEmptySizesStillWork) {
    struct Case {
        std::size_t events, threads, edges, clipboard;
    };
    // The cases cover all zeros, threads without events, single rows, more edges than events and
    // more threads than events.
    const Case cases[] = {
        {0, 0, 0, 0}, {0, 5, 0, 0}, {1, 1, 1, 0}, {3, 1, 4, 1}, {50, 200, 10, 50}};
    for (const Case& size : cases) {
        TempDir dir;
        const SeedOptions options{.seed = 3,
                                  .events = size.events,
                                  .threads = size.threads,
                                  .edges = size.edges,
                                  .clipboard = size.clipboard,
                                  .now = kNow};
        auto summary = seed_database(dir / "tiny.db", options);
        ASSERT_TRUE(summary) << summary.error();
        Reader reader(dir / "tiny.db");
        const auto count = [&](const char* table) {
            return static_cast<std::size_t>(
                reader.integer(std::string("SELECT COUNT(*) FROM ") + table));
        };
        EXPECT_EQ(count("raw_events"), size.events);
        EXPECT_EQ(count("work_threads"), size.threads);
        EXPECT_EQ(count("thread_edges"), size.edges);
        EXPECT_EQ(reader.integer("SELECT COUNT(*) FROM raw_events WHERE source_hook = 'clipboard'"),
                  static_cast<std::int64_t>(size.clipboard));
    }
}

TEST(SeedDatabase, RefusesBadOptionsAndLeavesNoFileBehind) {
    struct Case {
        const char* name;
        SeedOptions options;
        const char* error;
    };
    // Seed and now keep their defaults; each error text is compared exactly, and no file may
    // remain after a refusal.
    const Case cases[] = {
        {"events without threads",
         {.events = 10, .threads = 0, .edges = 0, .clipboard = 0},
         "events need at least one thread to belong to"},
        {"edges without events",
         {.events = 0, .threads = 3, .edges = 5, .clipboard = 0},
         "edges need at least one event to link"},
        {"more clipboard than events",
         {.events = 10, .threads = 3, .edges = 0, .clipboard = 11},
         "the clipboard transfers (11) cannot outnumber the events (10)"},
    };
    for (const Case& bad : cases) {
        TempDir dir;
        auto summary = seed_database(dir / "bad.db", bad.options);
        ASSERT_FALSE(summary) << bad.name;
        EXPECT_EQ(summary.error(), bad.error);
        EXPECT_FALSE(std::filesystem::exists(dir / "bad.db")) << bad.name;
    }
}

TEST(SeedDatabase, NeverTouchesAnExistingFile) {
    TempDir dir;
    const auto db = dir / "torlu.db";
    // The file is written first, then checked to be byte for byte unchanged after the refusal.
    std::ofstream(db) << "someone's data";
    auto summary = seed_database(db, small_options());
    ASSERT_FALSE(summary);
    EXPECT_EQ(summary.error(), "refusing to seed over an existing file: " + db.string());
    std::ifstream in(db);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone's data");
}

TEST(SeedDatabase, ReportsAnUnusableLocation) {
    TempDir dir;
    std::ofstream(dir / "plain-file") << "x";
    // A path below a plain file cannot be created, and SQLite's own message comes back in the
    // error.
    auto summary = seed_database(dir / "plain-file" / "torlu.db", small_options());
    ASSERT_FALSE(summary);
    EXPECT_NE(summary.error().find("unable to open database file"), std::string::npos)
        << summary.error();
}

TEST(SeedCommandLine, ReadsFlagsWithDefaults) {
    struct Case {
        std::vector<std::string_view> args;
        std::string db;
        SeedOptions expected;
    };
    // The second argument of parse_command_line is the now used when --now is not given; without
    // --clipboard, clipboard is events / 20, so 1,000,000 events give 50,000.
    const SeedOptions defaults{.now = 123};
    const Case cases[] = {
        {{},
         "torlu.db",
         {.seed = defaults.seed,
          .events = defaults.events,
          .threads = defaults.threads,
          .edges = defaults.edges,
          .clipboard = defaults.events / 20,
          .now = 123}},
        {{"--db", "/tmp/x.db", "--events", "1000000", "--threads", "5000", "--edges", "200000"},
         "/tmp/x.db",
         {.seed = defaults.seed,
          .events = 1'000'000,
          .threads = 5000,
          .edges = 200'000,
          .clipboard = 50'000,
          .now = 123}},
        {{"--seed=9", "--now", "1700000000", "--clipboard", "0", "--events=40"},
         "torlu.db",
         {.seed = 9,
          .events = 40,
          .threads = defaults.threads,
          .edges = defaults.edges,
          .clipboard = 0,
          .now = 1'700'000'000}},
        {{"--now", "-5"},
         "torlu.db",
         {.seed = defaults.seed,
          .events = defaults.events,
          .threads = defaults.threads,
          .edges = defaults.edges,
          .clipboard = defaults.events / 20,
          .now = -5}},
    };
    for (const Case& good : cases) {
        auto line = parse_command_line(good.args, 123);
        ASSERT_TRUE(line) << line.error();
        EXPECT_FALSE(line->help);
        EXPECT_EQ(line->db, good.db);
        EXPECT_EQ(line->options.seed, good.expected.seed);
        EXPECT_EQ(line->options.events, good.expected.events);
        EXPECT_EQ(line->options.threads, good.expected.threads);
        EXPECT_EQ(line->options.edges, good.expected.edges);
        EXPECT_EQ(line->options.clipboard, good.expected.clipboard);
        EXPECT_EQ(line->options.now, good.expected.now);
    }

    // --help makes the parse succeed even with a flag after it that would otherwise be refused.
    const std::vector<std::string_view> help = {"--events", "5", "--help", "--bogus"};
    auto line = parse_command_line(help, 0);
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->help);
    EXPECT_NE(usage_text().find("--events N"), std::string::npos);
}

TEST(SeedCommandLine, RejectsMalformedArguments) {
    struct Case {
        std::vector<std::string_view> args;
        const char* error;
    };
    // Missing, non-numeric, negative, trailing-junk, empty and overflowing values, an empty --db,
    // an unknown flag and a bare word are each refused with their own text.
    const Case cases[] = {
        {{"--events"}, "missing value for --events"},
        {{"--events", "lots"}, "invalid value for --events: \"lots\""},
        {{"--events", "-1"}, "invalid value for --events: \"-1\""},
        {{"--threads", "12x"}, "invalid value for --threads: \"12x\""},
        {{"--seed="}, "invalid value for --seed: \"\""},
        {{"--edges", "99999999999999999999999"},
         "invalid value for --edges: \"99999999999999999999999\""},
        {{"--db", ""}, "--db needs a path"},
        {{"--verbose"}, "unknown argument: --verbose"},
        {{"extra.db"}, "unknown argument: extra.db"},
    };
    for (const Case& bad : cases) {
        auto line = parse_command_line(bad.args, 0);
        ASSERT_FALSE(line) << bad.error;
        EXPECT_EQ(line.error(), bad.error);
    }
}

}  // namespace
}  // namespace torlu::seeder
