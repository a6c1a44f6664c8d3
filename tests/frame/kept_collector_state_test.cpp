#include "privacy/kept_collector_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "commands_fixture.h"
#include "frame/startup/collector_state_at_start.h"
#include "frame/status/database_status.h"
#include "policy/policy_file.h"
#include "records/json.h"
#include "support/collector_rows_text.h"

namespace torlu {
namespace {

namespace fs = std::filesystem;
using testing::FrameFixture;
using Lines = std::vector<std::string>;

// The fixture's clock stands at 1'700'000'000: an hour's pause ends here.
constexpr std::int64_t kAnHourOn = 1'700'003'600;

// The frame as start-up leaves it, with a database made, and the looks the tests take.
struct KeptState {
    KeptState() { EXPECT_TRUE(f.database.open()); }

    CommandAnswer send(const std::string& command, const char* args) {
        auto answer = f.invoke(command, OrderedJson::parse(args));
        EXPECT_TRUE(answer) << command;
        return answer.value_or(CommandAnswer(std::unexpected(std::string("unknown"))));
    }

    std::string file_state() {
        const auto stored = policy::load_stored_policy(f.env);
        return stored ? stored->collector_state.text() : "<none>";
    }
    std::string rows() { return testing::collector_rows_text(f.database); }
    std::string shown() {
        auto health = f.invoke("get_collector_health", OrderedJson::object());
        return health && *health ? (**health)["state"].get<std::string>() : "<no answer>";
    }

    void write_policy(const std::string& text) {
        std::ofstream(policy::policy_path(f.env), std::ios::binary) << text;
    }

    // The database stops opening (a folder where its file should be), and opens again.
    void block_database() {
        fs::create_directories(f.dir / "blocked.db");
        f.env.set("ORVANE_TORLU_DB", (f.dir / "blocked.db").string());
    }
    void unblock_database() { f.env.set("ORVANE_TORLU_DB", (f.dir / "db" / "torlu.db").string()); }

    void save_device_name() {
        auto settings = f.invoke("get_settings", OrderedJson::object());
        ASSERT_TRUE(settings && *settings);
        OrderedJson changed = **settings;
        changed["deviceName"] = "desk";
        auto saved = f.invoke("save_settings", OrderedJson{{"settings", changed}});
        ASSERT_TRUE(saved && *saved) << saved->error();
    }

    bool check() {
        auto status = check_database(f.context);
        return status && status->available;
    }

    FrameFixture f;
};

class KeptCollectorStateTest : public ::testing::Test, public KeptState {};

// A file removed, emptied or left blank while the app runs is made anew by the next check that
// finds the database open, with the rows' pause or Shield, and the tray and the pages hear of it.
// Rows that say live leave the file missing, as the defaults say no more.
TEST_F(KeptCollectorStateTest, TheCheckMakesTheFileAnewWithTheStateTheRowsHold) {
    ASSERT_TRUE(send("set_collector_state", R"({"state":"shield"})"));
    for (const char* text : {"<removed>", "", " \r\n"}) {
        SCOPED_TRACE(text);
        fs::remove(policy::policy_path(f.env));
        if (std::string(text) != "<removed>") {
            write_policy(text);
        }
        f.take_log();
        ASSERT_TRUE(check());
        EXPECT_EQ(file_state(), "shield");
        EXPECT_EQ(rows(), "0 shield");
        EXPECT_EQ(f.take_log(),
                  (Lines{R"({"tray":"status","value":"Collector: Private Shield"})",
                         R"({"tray":"icon","value":"shield"})",
                         R"j({"tray":"tooltip","value":"TORLU — Private Shield Active"})j",
                         R"({"event":"torlu://collector-state","payload":"shield"})",
                         R"({"event":"torlu-state-changed","payload":{"pausedUntil":0,)"
                         R"("state":"shield"}})"}));
        ASSERT_TRUE(check());
        EXPECT_TRUE(f.take_log().empty());
    }

    ASSERT_TRUE(send("set_collector_state", R"({"state":"live"})"));
    fs::remove(policy::policy_path(f.env));
    ASSERT_TRUE(check());
    EXPECT_FALSE(fs::exists(policy::policy_path(f.env)));
}

// At start the file is made anew before any page reads it, and the tray starts with what the
// pages show: the rows' state wherever the file has none.
TEST_F(KeptCollectorStateTest, TheStartMakesTheFileAnewAndTheTraySaysWhatThePagesSay) {
    ASSERT_TRUE(send("set_collector_state", R"({"state":"paused"})"));
    fs::remove(policy::policy_path(f.env));

    // A process of its own, with its own state and database.
    AppState restarted(f.clock.now_monotonic());
    store::Database database(f.env);
    EXPECT_EQ(privacy::collector_state_shown(restarted, f.env, f.clock, database),
              CollectorState::paused);
    EXPECT_EQ(shown(), "paused");

    settle_collector_state_at_start(restarted, f.env, f.clock, database);
    EXPECT_EQ(file_state(), "paused");
    EXPECT_EQ(rows(), "-1 paused");
    EXPECT_EQ(privacy::collector_state_shown(restarted, f.env, f.clock, database),
              CollectorState::paused);
}

// Neither the file nor the database to tell the state: a change that would make the file anew is
// refused, rather than write "live" over a pause it cannot see.
TEST_F(KeptCollectorStateTest, AChangeThatCannotKnowTheStateMakesNoFile) {
    ASSERT_TRUE(send("set_collector_state", R"({"state":"paused"})"));
    fs::remove(policy::policy_path(f.env));
    block_database();
    auto answer = send("set_morning_report_pref", R"({"enabled":false})");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "the collector policy file " + policy::policy_path(f.env).string() +
                                  " holds no policy, and the collector's state a new one would "
                                  "carry could not be read, as the database " +
                                  (f.dir / "blocked.db").string() +
                                  " could not be opened (unable to open database file); it is "
                                  "left as it is");
    EXPECT_FALSE(fs::exists(policy::policy_path(f.env)));

    unblock_database();
    ASSERT_TRUE(send("set_morning_report_pref", R"({"enabled":false})"));
    EXPECT_EQ(file_state(), "paused");
}

// A timed pause made while the database cannot be opened reaches the file alone, which has no
// place for its end. Whatever brings the rows in line later gives them that end, not "until
// resumed": the collector, which ends a timed pause by the end in the rows, ends it on time.
TEST(KeptCollectorState, ATimedPauseTheDatabaseMissedKeepsItsEnd) {
    struct Follow {
        const char* name;
        std::function<void(KeptState&)> rows_follow;
    };
    const Follow ways[] = {
        {"the check", [](KeptState& t) { EXPECT_TRUE(t.check()); }},
        {"a settings save", [](KeptState& t) { t.save_device_name(); }},
        {"a file made anew meanwhile, then the check",
         [](KeptState& t) {
             t.block_database();
             fs::remove(policy::policy_path(t.f.env));
             ASSERT_TRUE(t.send("set_morning_report_pref", R"({"enabled":false})"));
             EXPECT_EQ(t.file_state(), "paused");
             t.unblock_database();
             EXPECT_TRUE(t.check());
         }},
    };
    for (const Follow& way : ways) {
        SCOPED_TRACE(way.name);
        KeptState t;
        t.block_database();
        auto paused = t.send("set_capture_paused", R"({"minutes":60})");
        ASSERT_FALSE(paused);
        EXPECT_TRUE(paused.error().starts_with("Capture is paused in the collector policy file"))
            << paused.error();
        EXPECT_FALSE(t.check());
        t.unblock_database();
        EXPECT_EQ(t.rows(), "0 <none>");

        way.rows_follow(t);
        EXPECT_EQ(t.file_state(), "paused");
        EXPECT_EQ(t.rows(), std::to_string(kAnHourOn) + " paused");

        // Once its time has come the pause has run out, and stays so: nothing makes it one until
        // resumed afterwards.
        t.f.clock.set(kAnHourOn + 1);
        t.f.state.collector_rows_unsure = true;
        EXPECT_TRUE(t.check());
        t.save_device_name();
        EXPECT_EQ(t.rows(), std::to_string(kAnHourOn) + " paused");
    }
}

// The end is kept while TORLU runs: a restart before the rows follow finds only "paused" in the
// file, which becomes a pause until resumed. In the running app, a later change of state that the
// rows take replaces the end kept before.
TEST_F(KeptCollectorStateTest, TheKeptEndLastsUntilARestartOrTheNextChangeOfState) {
    block_database();
    ASSERT_FALSE(send("set_capture_paused", R"({"minutes":60})"));
    unblock_database();

    AppState restarted(f.clock.now_monotonic());
    store::Database database(f.env);
    settle_collector_state_at_start(restarted, f.env, f.clock, database);
    EXPECT_EQ(rows(), "-1 paused");

    ASSERT_TRUE(send("set_capture_paused", R"({"minutes":30})"));
    f.state.collector_rows_unsure = true;
    EXPECT_TRUE(check());
    EXPECT_EQ(rows(), std::to_string(f.clock.now_unix() + 1800) + " paused");
}

}  // namespace
}  // namespace torlu
