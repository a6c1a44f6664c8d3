/*
 * Checks how the collector's health report is built, from the CPU share rules and the choice of
 * collector process up to the whole report read from the database, the policy file and a fake
 * process probe. The fixture points the test context's process probe at a FakeProcessProbe, writes
 * settings and sync rows with plain SQL, and saves policies before asking for the report. The CPU
 * share depends on a sample kept in the shared AppState between reports, so the order of calls
 * inside a test matters. A failed report fails the test but still returns default values, so the
 * later expectations still run.
 */
#include "privacy/health/collector_health.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/fake/fake_process_probe.h"
#include "platform/path_text.h"
#include "policy/policy_file.h"
#include "privacy/health/collector_probe.h"
#include "privacy/health/cpu_sampler.h"
#include "privacy/health/database_size.h"
#include "privacy/health/health_readings.h"
#include "records/json.h"
#include "records/json_form.h"
#include "support/test_context.h"

namespace torlu::privacy {
namespace {

using std::chrono::milliseconds;
using Instant = std::chrono::steady_clock::time_point;

// Heartbeat and pause cases are offsets from this value, and the fixture tests expect the test
// context's clock to read it, so the recency and pause results depend on the two agreeing.
constexpr std::int64_t kNow = 1'700'000'000;
// The probe only counts processes with this executable name; a larger process under any other name
// is ignored.
const std::string kExe(kCollectorExecutable);

// CPU share rules: a sample at t0 with 1 s of CPU time, then one call.
TEST(CpuSampler, FollowsTheSampleRules) {
    // Every case starts from the same sample: pid 7, 10,000,000 units of 100 ns (1 s of CPU), 12.5
    // %, taken at t0. For example, "share of one processor" has 15,000,000 − 10,000,000 = 0.5 s of
    // CPU over 2 s, which is 25 %, and over 4 processors that becomes 6.25 %.
    struct Case {
        const char* what;
        std::uint32_t pid;
        std::uint64_t cpu_time;
        milliseconds after;
        unsigned processors;
        // The share the call returns. 0.011 is the figure reported for a first sample that has no
        // earlier reading to compare with.
        double reported;
        // Whether the call replaces the stored sample with this reading, which the test detects by
        // sampled_at leaving t0.
        bool sample_moves;
    };
    const Case cases[] = {
        {"a new process id starts over", 8, 30'000'000, milliseconds(2000), 1, 0.011, true},
        {"CPU time going back starts over", 7, 5'000'000, milliseconds(2000), 1, 0.011, true},
        {"closer than 0.4 s repeats the share", 7, 30'000'000, milliseconds(399), 1, 12.5, false},
        {"0.4 s is enough", 7, 12'000'000, milliseconds(400), 1, 50.0, true},
        {"share of one processor", 7, 15'000'000, milliseconds(2000), 1, 25.0, true},
        {"share of all processors", 7, 15'000'000, milliseconds(2000), 4, 6.25, true},
        {"no processors count as one", 7, 15'000'000, milliseconds(2000), 0, 25.0, true},
        {"capped at 100", 7, 90'000'000, milliseconds(1000), 1, 100.0, true},
        {"three decimals, halves away from zero", 7, 20'000'000, milliseconds(16000), 100, 0.063,
         true},
        {"a clock before the sample counts no time", 7, 30'000'000, milliseconds(-5000), 1, 12.5,
         false},
    };
    // t0 sits 1000 s after the clock's epoch, so the −5 s case still forms a valid time point.
    const Instant t0{std::chrono::seconds(1000)};
    for (const auto& c : cases) {
        // The sample is rebuilt for each case because sample_cpu_pct updates it in place.
        CollectorSample sample{
            .sampled_at = t0, .cpu_time_100ns = 10'000'000, .cpu_pct = 12.5, .pid = 7};
        const CollectorProcessInfo process{
            .working_set_mib = 50, .pid = c.pid, .cpu_time_100ns = c.cpu_time};
        // 0.4 s case: 0.2 s of CPU over 0.4 s gives 50 %. Capped case: 8 s over 1 s would be 800
        // %. Rounding case: 1 s over 16 s over 100 processors is 0.0625 %, which rounds to 0.063.
        EXPECT_DOUBLE_EQ(sample_cpu_pct(sample, process, t0 + c.after, c.processors), c.reported)
            << c.what;
        EXPECT_EQ(sample.sampled_at != t0, c.sample_moves) << c.what;
        // Once the sample moves, all three stored fields take the new reading, so the next call
        // measures from here.
        if (c.sample_moves) {
            EXPECT_EQ(sample.cpu_time_100ns, c.cpu_time) << c.what;
            EXPECT_EQ(sample.pid, c.pid) << c.what;
            EXPECT_DOUBLE_EQ(sample.cpu_pct, c.reported) << c.what;
        }
    }
}

// 3,333,333 units of 100 ns over 1 s is 33.33333 %, kept to three decimals.
TEST(CpuSampler, RoundsToThousandths) {
    const Instant t0{std::chrono::seconds(1000)};
    CollectorSample sample{.sampled_at = t0, .cpu_time_100ns = 0, .cpu_pct = 0.011, .pid = 7};
    // 1/3 s of CPU over 1 s
    sample_cpu_pct(sample, {.working_set_mib = 1, .pid = 7, .cpu_time_100ns = 3'333'333},
                   t0 + milliseconds(1000), 1);
    EXPECT_DOUBLE_EQ(sample.cpu_pct, 33.333);
}

// A null probe, an empty probe and a probe without the collector all give no result. Among
// collectors the largest working set wins, and of the two tied at 55 MiB the one added first (pid
// 11) is taken over pid 12.
TEST(ProbeCollectorProcess, TakesTheLargestWorkingSetAndTheFirstOnATie) {
    EXPECT_FALSE(probe_collector_process(nullptr));

    platform::FakeProcessProbe probe;
    EXPECT_FALSE(probe_collector_process(&probe));
    probe.add("other.exe", {.working_set_mib = 900, .pid = 1, .cpu_time_100ns = 0});
    EXPECT_FALSE(probe_collector_process(&probe));

    probe.add(kExe, {.working_set_mib = 40, .pid = 10, .cpu_time_100ns = 0});
    probe.add(kExe, {.working_set_mib = 55, .pid = 11, .cpu_time_100ns = 0});
    probe.add(kExe, {.working_set_mib = 55, .pid = 12, .cpu_time_100ns = 0});
    probe.add(kExe, {.working_set_mib = 30, .pid = 13, .cpu_time_100ns = 0});
    EXPECT_EQ(probe_collector_process(&probe)->pid, 11u);
}

// Only an optional single sign followed by decimal digits within int64 range parses. Anything
// else, including one past the maximum, surrounding spaces, decimals, exponents and hex, reads as
// 0, the same as a real "0".
TEST(ParseHeartbeat, TakesOnlyASignedDecimalInteger) {
    struct Case {
        std::string_view text;
        std::int64_t value;
    };
    const Case cases[] = {
        {"1700000000", 1700000000},
        {"+1700000000", 1700000000},
        {"-5", -5},
        {"0", 0},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", 0},
        {"", 0},
        {"+", 0},
        {"-", 0},
        {" 1700000000", 0},
        {"1700000000 ", 0},
        {"1.7e9", 0},
        {"1700000000.0", 0},
        {"+-5", 0},
        {"++5", 0},
        {"0x10", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_heartbeat(c.text), c.value) << "\"" << c.text << "\"";
    }
}

// The distance between heartbeat and now counts in both directions: 45 s is recent and 46 s is
// not. Extreme values must give false without overflowing the difference, as the min-against-kNow
// and max-against-0 cases check.
TEST(HeartbeatIsRecent, CountsLessThan46SecondsEitherWay) {
    EXPECT_TRUE(heartbeat_is_recent(kNow - 10, kNow));
    EXPECT_TRUE(heartbeat_is_recent(kNow - 45, kNow));
    EXPECT_FALSE(heartbeat_is_recent(kNow - 46, kNow));
    EXPECT_TRUE(heartbeat_is_recent(kNow + 45, kNow));
    EXPECT_FALSE(heartbeat_is_recent(kNow + 46, kNow));
    EXPECT_FALSE(heartbeat_is_recent(0, kNow));
    EXPECT_FALSE(heartbeat_is_recent(std::numeric_limits<std::int64_t>::min(), kNow));
    EXPECT_FALSE(heartbeat_is_recent(std::numeric_limits<std::int64_t>::max(), 0));
}

// The size is the main file plus its "-wal" file, in MiB to two decimals. 3,145,728 bytes is
// exactly 3 MiB, and adding 1,048,576 makes 4. database_files_bytes gives raw bytes, so /1024
// yields KiB.
TEST(DatabaseSize, AddsTheWriteAheadLogAndRounds) {
    testing::TempDir dir;
    platform::FakeEnvironment env;
    const auto db = dir / "torlu.db";
    env.set("ORVANE_TORLU_DB", db.string());
    store::Database database(env);
    // With no file on disk yet, the size reads as 0 rather than failing.
    EXPECT_EQ(database_size_mb(database), 0.0);

    std::ofstream(db).close();
    std::filesystem::resize_file(db, 3'145'728);
    EXPECT_EQ(database_size_mb(database), 3.0);
    EXPECT_EQ(database_files_bytes(database) / 1024, 3072u);

    std::ofstream(db.string() + "-wal").close();
    std::filesystem::resize_file(db.string() + "-wal", 1'048'576);
    EXPECT_EQ(database_size_mb(database), 4.0);
    EXPECT_EQ(database_files_bytes(database) / 1024, 4096u);

    std::filesystem::resize_file(db.string() + "-wal", 5'243);  // 3.005 MiB rounds to 3.01
    EXPECT_EQ(database_size_mb(database), 3.01);
}

class CollectorHealthTest : public ::testing::Test {
  protected:
    // Every report in these tests reads processes through this fake, so run_collector decides
    // which collector exists.
    CollectorHealthTest() { t.context.process_probe = &probe; }

    // Each call opens its own connection and asserts that both the open and the statements
    // succeed.
    void sql(const std::string& statements) {
        auto connection = t.database.open();
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->execute_batch(statements)) << statements;
    }

    // The heartbeat is stored as text, so parse_heartbeat's rules decide how each value reads
    // back.
    void set_heartbeat(const std::string& value) {
        sql("UPDATE sync_state SET value = '" + value + "' WHERE key = 'collector_heartbeat_utc'");
    }

    void set_paused_until(std::int64_t value) {
        sql("UPDATE user_settings SET capture_paused_until = " + std::to_string(value));
    }

    // Saves a default policy with only the collector state changed. from_text keeps texts other
    // than the known states, which lets "observing" and "Paused" reach the report.
    void set_policy_state(const std::string& state) {
        auto policy = policy::default_policy(t.env);
        policy.collector_state = policy::FileCollectorState::from_text(state);
        ASSERT_TRUE(policy::save_policy(t.env, policy));
    }

    // Clearing first leaves exactly one collector, so the probe always picks this pid.
    void run_collector(std::uint32_t pid, double working_set, std::uint64_t cpu_time) {
        probe.processes.clear();
        probe.add(kExe, {.working_set_mib = working_set, .pid = pid, .cpu_time_100ns = cpu_time});
    }

    CollectorHealth health() {
        auto result = get_collector_health(t.context);
        EXPECT_TRUE(result) << result.error();
        return result.value_or(CollectorHealth{});
    }

    testing::TestContext t;
    platform::FakeProcessProbe probe;
};

TEST_F(CollectorHealthTest, WithoutACollectorTheHeartbeatDecidesWhetherItIsActive) {
    struct Case {
        std::int64_t heartbeat_offset;
        bool active;
    };
    for (const Case c : {Case{-10, true}, Case{-46, false}, Case{45, true}, Case{46, false}}) {
        set_heartbeat(std::to_string(kNow + c.heartbeat_offset));
        const CollectorHealth h = health();
        EXPECT_EQ(h.isActive, c.active) << c.heartbeat_offset;
        EXPECT_EQ(h.lastHeartbeatUtc, kNow + c.heartbeat_offset);
        EXPECT_EQ(h.pid, 0u);
        EXPECT_EQ(h.ramMb, 34.4);
        EXPECT_EQ(h.cpuPct, 0.011);
        EXPECT_EQ(h.state, "live");
        EXPECT_FALSE(h.isPaused);
    }
    // A fresh database's heartbeat is "0": long ago.
    set_heartbeat("0");
    EXPECT_FALSE(health().isActive);
}

// A pause of −1 (no end) or one ending after now shows "paused" whatever the policy says. A pause
// ending exactly now has ended, and the policy's own "paused" still counts. Any other policy text
// is shown as stored, but only a pause or an exact "paused" sets isPaused.
TEST_F(CollectorHealthTest, PauseAndPolicyDecideTheStateShown) {
    struct Case {
        std::int64_t paused_until;
        const char* policy_state;
        const char* state;
        bool paused;
    };
    const Case cases[] = {
        {-1, "live", "paused", true},
        {kNow + 3600, "live", "paused", true},
        {kNow + 1, "shield", "paused", true},
        {kNow, "live", "live", false},  // a pause ending now has ended
        {kNow - 1, "live", "live", false},
        {kNow - 1, "paused", "paused", true},  // the policy still says paused
        {0, "shield", "shield", false},
        {0, "observing", "observing", false},  // another stored text passes through
        {0, "Paused", "Paused", false},
    };
    run_collector(4242, 50.0, 0);
    for (const auto& c : cases) {
        set_paused_until(c.paused_until);
        set_policy_state(c.policy_state);
        const CollectorHealth h = health();
        EXPECT_EQ(h.state, c.state) << c.paused_until << " " << c.policy_state;
        EXPECT_EQ(h.isPaused, c.paused) << c.paused_until << " " << c.policy_state;
        // The collector runs, so only a pause makes it inactive.
        EXPECT_EQ(h.isActive, !c.paused) << c.paused_until << " " << c.policy_state;
        EXPECT_EQ(h.pausedUntil, c.paused_until);
    }
}

// RAM is shown to one decimal: 51.26 gives 51.3 and 51.24 gives 51.2.
TEST_F(CollectorHealthTest, ReportsTheRunningCollectorsFigures) {
    probe.processors = 2;
    run_collector(4242, 51.26, 10'000'000);
    CollectorHealth first = health();
    EXPECT_EQ(first.pid, 4242u);
    EXPECT_EQ(first.ramMb, 51.3);
    EXPECT_EQ(first.cpuPct, 0.011);  // the first sample of this process
    EXPECT_TRUE(first.isActive);

    // Two seconds later with one more second of CPU, over two processors: 25 %.
    t.clock.advance(2);
    // 20,000,000 − 10,000,000 is 1 s of CPU; over 2 s and 2 processors that is 25 %.
    run_collector(4242, 51.24, 20'000'000);
    CollectorHealth second = health();
    EXPECT_EQ(second.cpuPct, 25.0);
    EXPECT_EQ(second.ramMb, 51.2);

    // Asked again at once: the same share, the sample stays.
    run_collector(4242, 51.24, 90'000'000);
    EXPECT_EQ(health().cpuPct, 25.0);

    // Restarted under a new process id: starts over once.
    t.clock.advance(2);
    // The new pid makes the sampler start over, reporting 0.011 and storing this process's
    // reading.
    run_collector(5000, 20.0, 1'000);
    EXPECT_EQ(health().cpuPct, 0.011);
    auto sample = t.state.collector_sample.lock();
    ASSERT_TRUE(sample);
    EXPECT_EQ((*sample)->pid, 5000u);
}

// With no process the sample lock is never taken, so the poison only surfaces once a collector is
// present.
TEST_F(CollectorHealthTest, APoisonedSampleFailsOnlyWhenThereIsAProcessToSample) {
    t.state.collector_sample.poison();
    EXPECT_TRUE(get_collector_health(t.context));
    run_collector(4242, 50.0, 0);
    auto result = get_collector_health(t.context);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "poisoned lock: another task failed inside");
}

// t4 is open but snoozed past now, so it is counted as weekly, not brief. The closed t5 is left
// out of both counts, and so are t6, although it is open at priority 90, and t7 at priority 10.
TEST_F(CollectorHealthTest, CountsEventsAndOpenThreadsAroundTheBriefThreshold) {
    sql("INSERT INTO raw_events (event_id, ts_utc, source_hook, app_name) VALUES "
        "('e1', 1, 'window', 'a'), ('e2', 2, 'window', 'a'), ('e3', 3, 'window', 'a');"
        "INSERT INTO work_threads (thread_id, title, status, priority, updated_at, snoozed_until)"
        " VALUES "
        "('t1', 'Budget', 'open', 80, 1, 0),"
        "('t2', 'Report', 'open', 60, 1, 0),"
        "('t3', 'Notes', 'open', 40, 1, 0),"
        "('t4', 'Later', 'open', 90, 1, " +
        std::to_string(kNow + 100) +
        "),"
        "('t5', 'Closed', 'closed', 90, 1, 0),"
        "('t6', 'ORVANE Torlu settings', 'open', 90, 1, 0),"
        "('t7', 'Low', 'open', 10, 1, 0);"
        "UPDATE user_settings SET brief_threshold = 55;");
    CollectorHealth h = health();
    EXPECT_EQ(h.eventsCount, 3);
    EXPECT_EQ(h.totalEvents, 3);
    EXPECT_EQ(h.openBriefCount, 2u);  // t1, t2
    EXPECT_EQ(h.weeklyCount, 2u);     // t3, t4 (snoozed)

    // A settings row that does not read: the threshold is 65 and the pause 0.
    sql("UPDATE user_settings SET capture_paused_until = 'soon', brief_threshold = 55");
    // Although brief_threshold still holds 55, the unreadable pause drops the whole row, so the
    // threshold falls back to 65 and t2 at priority 60 moves from brief to weekly.
    h = health();
    EXPECT_EQ(h.pausedUntil, 0);
    EXPECT_EQ(h.openBriefCount, 1u);  // t1
    EXPECT_EQ(h.weeklyCount, 3u);     // t2, t3, t4
    EXPECT_EQ(h.state, "live");
}

TEST_F(CollectorHealthTest, FallsBackWhenNothingCanBeRead) {
    // A file where the database's folder should be: nothing opens.
    std::ofstream(t.dir / "blocker") << "x";
    t.env.set("ORVANE_TORLU_DB", (t.dir / "blocker" / "torlu.db").string());
    t.env.unset("COMPUTERNAME");
    // Even with the database unopenable and COMPUTERNAME unset, the report succeeds with every
    // figure at its fallback. The configured database path is still reported, built here with the
    // JSON library so any separators are escaped the same way the report's are.
    const CollectorHealth h = health();
    EXPECT_EQ(to_compact_text(to_ordered_json(h)),
              "{\"state\":\"live\",\"cpuPct\":0.011,\"ramMb\":34.4,\"sqliteMb\":0.0,"
              "\"eventsCount\":0,\"machineName\":\"Quib-Work\",\"version\":\"2.1.3\",\"pid\":0,"
              "\"isActive\":false,\"isPaused\":false,\"pausedUntil\":0,\"lastHeartbeatUtc\":0,"
              "\"dbPath\":" +
                  nlohmann::json((t.dir / "blocker" / "torlu.db").string()).dump() +
                  ",\"dbSizeKb\":0,\"openBriefCount\":0,\"weeklyCount\":0,\"totalEvents\":0}");
}

TEST_F(CollectorHealthTest, NamesTheMachineAndTheDatabase) {
    sql("SELECT 1");  // the database files exist from here on
    CollectorHealth h = health();
    // Comes from the test context's COMPUTERNAME, which the fallback test removes.
    EXPECT_EQ(h.machineName, "TEST-PC");
    EXPECT_EQ(h.version, "2.1.3");
    EXPECT_EQ(h.dbPath, (t.dir / "db" / "torlu.db").string());
    EXPECT_GT(h.dbSizeKb, 0);

    // A path that is not UTF-8 is shown with replacement characters.
    const std::string folder = platform::path_to_utf8(t.dir / "db");
    // 0xFF can never occur in UTF-8, so the report replaces it with U+FFFD, whose UTF-8 bytes are
    // EF BF BD.
    t.env.set("ORVANE_TORLU_DB", folder + "/t\xFFu.db");
    h = health();
    EXPECT_EQ(h.dbPath, folder + "/t\xEF\xBF\xBDu.db");
}

}  // namespace
}  // namespace torlu::privacy
