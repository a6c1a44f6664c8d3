/*
 * Runs the privacy and policy commands by name through a fresh FrameFixture per test and checks
 * three things: what they answer, what lands in the collector policy file or the database, and
 * what tray lines and events the fixture logs. `answer_of` is the shared way to get a command's
 * JSON. `take_log` drains the log, so each check sees only what happened since the last one. The
 * policy file's bytes are read before a refused change and compared afterwards, to show a refusal
 * leaves the file as it was.
 */
#include <gtest/gtest.h>

#include <expected>
#include <future>
#include <memory>
#include <vector>

#include "commands_fixture.h"
#include "platform/fake/fake_process_probe.h"
#include "platform/file_replace.h"
#include "policy/policy_file.h"
#include "records/json.h"
#include "support/default_vault_view.h"
#include "support/lock_holding_child.h"
#include "support/policy_of_size.h"

namespace torlu {
namespace {

using testing::FrameFixture;
using Lines = std::vector<std::string>;

// `invoke` succeeds twice over: once for the dispatch and once for the command's own answer.
// Failing either records a test failure and yields null JSON, so a caller expecting null cannot
// pass on a failure alone.
OrderedJson answer_of(FrameFixture& fixture, const std::string& name, const char* args) {
    auto answer = fixture.invoke(name, OrderedJson::parse(args));
    // The error text is printed only when the command ran and answered with an error; a failed
    // dispatch prints nothing after the name.
    EXPECT_TRUE(answer && *answer) << name << ": " << (answer && !*answer ? answer->error() : "");
    return answer && *answer ? **answer : OrderedJson();
}

TEST(PrivacyCommands, PrivateShieldRelabelsTheTrayWithTheStartUpIcons) {
    FrameFixture fixture;
    const OrderedJson vault =
        answer_of(fixture, "update_vault_policy", R"({"patch":{"privateShield":true}})");
    EXPECT_EQ(vault["privateShield"], true);
    // The tray is relabelled in a fixed order (status, icon, tooltip) and then two events are
    // sent. The whole log must match this order exactly.
    EXPECT_EQ(
        fixture.take_log(),
        (Lines{R"({"tray":"status","value":"Collector: Private Shield"})",
               R"({"tray":"icon","value":"shield"})",
               R"j({"tray":"tooltip","value":"TORLU — Private Shield Active"})j",
               R"({"event":"torlu://collector-state","payload":"shield"})",
               R"({"event":"torlu-state-changed","payload":{"pausedUntil":0,"state":"shield"}})"}));

    // The earlier `take_log` emptied the log, so an empty log here means a retention-only change
    // announces nothing.
    answer_of(fixture, "update_vault_policy", R"({"patch":{"retentionDays":90}})");
    EXPECT_TRUE(fixture.take_log().empty());
    EXPECT_EQ(policy::load_policy(fixture.env).retention_days, 90u);
}

// The patch is read where it lies: a copy would recurse once per level and overflow the stack
// long before a value this deep.
TEST(PrivacyCommands, VaultPatchOfAnyDepthIsReadWithoutACopy) {
    FrameFixture fixture;
    // Built from the inside out, moving each level into a new outer array: after two turns `deep`
    // is `[[[]]]`. Nothing is copied, so building it needs no recursion either.
    OrderedJson deep = OrderedJson::array();
    for (int level = 0; level < 1'000'000; ++level) {
        OrderedJson outer = OrderedJson::array();
        outer.push_back(std::move(deep));
        deep = std::move(outer);
    }
    OrderedJson args = OrderedJson::object();
    args["patch"] = std::move(deep);
    auto answer = fixture.invoke("update_vault_policy", std::move(args));
    ASSERT_TRUE(answer && *answer);
    // The answer is the default vault view, so a patch holding none of the vault's keys changes
    // nothing.
    EXPECT_EQ(to_compact_text(**answer), testing::kDefaultVaultView);
}

// The vault page asks for the wipe under its own name; both names empty the same history.
TEST(PrivacyCommands, BothWipeNamesEmptyTheHistory) {
    // Each name gets its own fixture and rows, so the second name is not handed a history the
    // first already emptied.
    for (const char* name : {"clear_local_vault", "wipe_local_history"}) {
        FrameFixture fixture;
        auto connection = fixture.database.open();
        ASSERT_TRUE(connection) << connection.error();
        auto filled = connection->execute_batch(
            "INSERT INTO raw_events (event_id, ts_utc, source_hook, app_name) "
            "VALUES ('e1', 1700000000, 'focus', 'Editor');"
            "INSERT INTO work_threads (thread_id, title, updated_at) "
            "VALUES ('t1', 'Report', 1700000000);");
        ASSERT_TRUE(filled) << filled.error();
        // A wipe answers null.
        EXPECT_EQ(answer_of(fixture, name, "{}"), nullptr) << name;
        for (const char* table : {"raw_events", "work_threads"}) {
            auto count = connection->prepare(std::string("SELECT COUNT(*) FROM ") + table);
            ASSERT_TRUE(count) << count.error();
            auto row = count->step();
            ASSERT_TRUE(row && *row) << table;
            // `value_or(-1)` makes an unreadable count fail rather than pass as zero.
            EXPECT_EQ(count->column_int64(0).value_or(-1), 0) << name << ": " << table;
        }
    }
}

TEST(PrivacyCommands, PolicySwitchesReachTheFileAndTheirReaders) {
    FrameFixture fixture;
    // The preference command answers with the value it now holds, and the getter reads the same
    // value back from the file.
    EXPECT_EQ(answer_of(fixture, "set_morning_report_pref", R"({"enabled":false})"), false);
    EXPECT_EQ(answer_of(fixture, "get_morning_report_pref", "{}"), false);

    EXPECT_EQ(answer_of(fixture, "update_gate_policy", R"({"policies":[false,true,false]})"),
              nullptr);
    EXPECT_EQ(policy::load_policy(fixture.env).gate_policies,
              (policy::GatePolicy{false, true, false}));

    EXPECT_EQ(answer_of(fixture, "toggle_capture_primitive",
                        R"({"id":"visual_fallback","enabled":true})"),
              nullptr);
    EXPECT_EQ(
        answer_of(fixture, "toggle_capture_primitive", R"({"id":"chrome_mv3","enabled":false})"),
        nullptr);
    const OrderedJson primitives = answer_of(fixture, "get_capture_primitives", "{}");
    // The list always holds seven primitives; `chrome_mv3` sits fourth and now reads as disabled.
    ASSERT_EQ(primitives.size(), 7u);
    EXPECT_EQ(primitives[3]["id"], "chrome_mv3");
    EXPECT_EQ(primitives[3]["enabled"], false);
    EXPECT_EQ(primitives[6]["enabled"], false);
    // None of these switches relabel the tray or send an event.
    EXPECT_TRUE(fixture.take_log().empty());
}

// Another process keeps the policy's lock far longer than any writer waits (a runner stopped in
// a terminal): every writer, all at once, gives up with the same answer and changes neither the
// file nor the settings row, and a read dispatched behind them all answers meanwhile. Had a
// writer waited for the holder, it would have changed the file when the holder let go.
TEST(PrivacyCommands, EveryPolicyWriterGivesUpOnAHolderThatKeepsTheLock) {
    FrameFixture fixture;
    // A real default policy is written first, so `before` holds content that a writer could have
    // changed.
    ASSERT_TRUE(policy::save_policy(fixture.env, policy::default_policy(fixture.env)));
    const auto path = policy::policy_path(fixture.env);
    const std::string before = platform::read_file(path).value_or("");
    OrderedJson paused = answer_of(fixture, "get_settings", "{}");
    const OrderedJson settings_before = paused;
    // The settings save carries a pause, a change that has to go through the policy file and so
    // meets the lock.
    paused["capturePausedUntil"] = -1;
    const struct {
        const char* name;
        OrderedJson args;
    } writers[] = {
        {"set_capture_paused", {{"minutes", 30}}},
        {"set_collector_state", {{"state", "shield"}}},
        {"toggle_capture_primitive", {{"id", "file_changes"}, {"enabled", false}}},
        {"update_vault_policy", {{"patch", {{"privateShield", true}, {"retentionDays", 7}}}}},
        {"update_gate_policy", {{"policies", {false, false, false}}}},
        {"set_morning_report_pref", {{"enabled", false}}},
        {"save_settings", {{"settings", paused}}},
    };
    // Every writer must give up with exactly this text.
    const std::string refusal = "the collector policy file " + path.string() +
                                ": still locked by another writer after 2000 ms; it is left as "
                                "it is";
    {
        // Seven writers take their turns one after another; each gives up within the bound
        // counted from its asking, while the holder still keeps the lock.
        testing::LockHoldingChild other_writer(policy::policy_lock_path(fixture.env));
        // Every answer is in before anything is asserted: a test that ended early would leave
        // the command threads answering into promises already gone.
        std::vector<std::future<CommandAnswer>> pending;
        // Each command gets a shared promise. The `respond` callback holds a copy, so the promise
        // outlives this lambda until the command answers.
        const auto dispatch = [&](const std::string& name, OrderedJson args) {
            auto answer = std::make_shared<std::promise<CommandAnswer>>();
            pending.push_back(answer->get_future());
            const bool taken = fixture.dispatcher.dispatch(Invocation{
                .name = name,
                .args = std::move(args),
                .window_label = "main",
                .respond = [answer](CommandAnswer value) { answer->set_value(std::move(value)); },
            });
            // A refused dispatch fills the promise at once, so the waiting loop below cannot block
            // forever.
            if (!taken) {
                answer->set_value(std::unexpected(name + " was not dispatched"));
            }
        };
        for (const auto& writer : writers) {
            dispatch(writer.name, writer.args);
        }
        // Queued behind all seven writers; its answer shows that reads are not held up by the
        // lock.
        dispatch("get_vault_policy", OrderedJson::object());
        std::vector<CommandAnswer> answers;
        // Answers are collected in dispatch order, so `answers[i]` belongs to `writers[i]` and the
        // last one is the read.
        for (auto& answer : pending) {
            answers.push_back(answer.get());
        }
        // The lock is let go only after every answer is in, so each writer gave up while the lock
        // was still held.
        other_writer.release();

        for (std::size_t i = 0; i < std::size(writers); ++i) {
            SCOPED_TRACE(writers[i].name);
            const CommandAnswer& answer = answers[i];
            // A success is turned into text with its JSON, so an unexpected answer shows what was
            // answered.
            EXPECT_EQ(answer ? "an answer: " + answer->dump() : answer.error(), refusal);
        }
        const CommandAnswer& read = answers.back();
        ASSERT_TRUE(read) << read.error();
        // The read shows the defaults (shield off, 30 days), so the refused vault patch left no
        // trace.
        EXPECT_EQ((*read)["privateShield"], false);
        EXPECT_EQ((*read)["retentionDays"], 30);
    }
    EXPECT_EQ(platform::read_file(path).value_or(""), before);
    EXPECT_EQ(answer_of(fixture, "get_settings", "{}"), settings_before);
    EXPECT_TRUE(fixture.take_log().empty()) << "nothing was announced";
}

// Every change of the policy holds to the size its reader takes: with the file at that size, a
// change that would lengthen it is refused and the file stays as it was.
TEST(PrivacyCommands, PolicyWritersStopAtTheSizeTheReaderTakes) {
    FrameFixture fixture;
    // The file starts at exactly the largest size the reader accepts.
    ASSERT_TRUE(policy::save_policy(fixture.env, testing::policy_of_size(policy::kMaxPolicyBytes)));
    const auto path = policy::policy_path(fixture.env);
    const std::string at_cap = platform::read_file(path).value_or("");
    OrderedJson paused = answer_of(fixture, "get_settings", "{}");
    paused["capturePausedUntil"] = -1;
    const struct {
        const char* name;
        OrderedJson args;
    } longer[] = {
        {"set_morning_report_pref", {{"enabled", false}}},
        {"update_gate_policy", {{"policies", {false, true, true}}}},
        {"toggle_capture_primitive", {{"id", "active_windows"}, {"enabled", false}}},
        {"update_vault_policy", {{"patch", {{"launchAtLogin", false}}}}},
        {"update_vault_policy", {{"patch", {{"privateShield", true}}}}},
        {"set_collector_state", {{"state", "shield"}}},
        {"set_capture_paused", {{"minutes", 30}}},
        {"save_settings", {{"settings", paused}}},
    };
    // Each change would lengthen the file. Each is refused with the same text, and the file is
    // compared byte for byte after every attempt.
    for (const auto& [name, args] : longer) {
        SCOPED_TRACE(name + (" " + to_compact_text(args)));
        auto answer = fixture.invoke(name, args);
        ASSERT_TRUE(answer && !*answer);
        EXPECT_EQ(answer->error(),
                  "the collector policy file " + path.string() +
                      " would be larger than 1 MiB, more than it can be read back; it is left "
                      "as it is");
        EXPECT_EQ(platform::read_file(path).value_or(""), at_cap);
    }
    // Setting the value the file already holds keeps its size, so this change is made and
    // answered.
    EXPECT_EQ(answer_of(fixture, "set_morning_report_pref", R"({"enabled":true})"), true)
        << "a change that keeps the size is made";
}

// Ids and texts no real policy holds are refused before the file is touched: a few of them once
// grew it past what it can be read back at, which reset every switch the user had set.
TEST(PrivacyCommands, IdsAndTextsNoPolicyHoldsAreRefused) {
    FrameFixture fixture;
    answer_of(fixture, "set_morning_report_pref", R"({"enabled":false})");
    const auto path = policy::policy_path(fixture.env);
    const std::string before = platform::read_file(path).value_or("");
    // Builds a vault patch with one exclusion whose id, label and wording are filled to the given
    // lengths.
    const auto rule = [](std::size_t id, std::size_t label, std::size_t wording) {
        return OrderedJson{{"patch",
                            {{"exclusions",
                              {{{"id", std::string(id, 'i')},
                                {"label", std::string(label, 'l')},
                                {"policy", std::string(wording, 'p')},
                                {"removable", true}}}}}}};
    };
    const struct {
        const char* name;
        OrderedJson args;
        const char* error;
    } refused[] = {
        {"toggle_capture_primitive",
         {{"id", std::string(100'000, 'x')}, {"enabled", true}},
         "`id` is 100000 bytes long, more than the 256 a policy takes; nothing was changed"},
        {"toggle_capture_primitive",
         {{"id", std::string(257, 'x')}, {"enabled", true}},
         "`id` is 257 bytes long, more than the 256 a policy takes; nothing was changed"},
        {"update_vault_policy",
         {{"patch", {{"globalHotkey", std::string(1025, 'k')}, {"launchAtLogin", false}}}},
         "`globalHotkey` is 1025 bytes long, more than the 1024 a policy takes; nothing was "
         "changed"},
        {"update_vault_policy", rule(257, 1, 1),
         "`id` is 257 bytes long, more than the 256 a policy takes; nothing was changed"},
        {"update_vault_policy", rule(1, 1025, 1),
         "`label` is 1025 bytes long, more than the 1024 a policy takes; nothing was changed"},
        {"update_vault_policy", rule(1, 1, 1025),
         "`policy` is 1025 bytes long, more than the 1024 a policy takes; nothing was changed"},
    };
    for (const auto& [name, args, error] : refused) {
        SCOPED_TRACE(error);
        auto answer = fixture.invoke(name, args);
        ASSERT_TRUE(answer && !*answer);
        EXPECT_EQ(answer->error(), error);
        // The file is checked after every refusal, not only at the end.
        EXPECT_EQ(platform::read_file(path).value_or(""), before);
    }

    // Values exactly at the limits are accepted: a 256-byte id, and a 1024-byte label and wording.
    answer_of(fixture, "toggle_capture_primitive",
              ("{\"id\":\"" + std::string(256, 'x') + "\",\"enabled\":true}").c_str());
    answer_of(fixture, "update_vault_policy", to_compact_text(rule(256, 1024, 1024)).c_str());
    const policy::PolicyFile kept = policy::load_policy(fixture.env);
    EXPECT_TRUE(kept.primitives.at(std::string(256, 'x')));
    EXPECT_EQ(kept.exclusions.at(0).id, std::string(256, 'i'));
    // The morning report stays off as set before the refusals, so the accepted changes kept the
    // earlier switch.
    EXPECT_FALSE(kept.morning_report_enabled);
}

TEST(PrivacyCommands, HealthSeesTheCollectorOnlyThroughTheProbe) {
    FrameFixture fixture;
    OrderedJson health = answer_of(fixture, "get_collector_health", "{}");
    // With no probe set, health still answers all 17 fields and gives the pid as 0.
    EXPECT_EQ(health.size(), 17u);
    EXPECT_EQ(health["pid"], 0);
    EXPECT_EQ(health["machineName"], "TEST-PC");

    // A fake process under the collector's executable name, handed to the context, is all that
    // health reads the pid, memory and activity from.
    platform::FakeProcessProbe probe;
    probe.add("OrvaneTorlu.Collector.exe",
              {.working_set_mib = 42.0, .pid = 31337, .cpu_time_100ns = 5});
    fixture.context.process_probe = &probe;
    health = answer_of(fixture, "get_collector_health", "{}");
    EXPECT_EQ(health["pid"], 31337);
    // The working set is answered as a floating value, so 42 is written `42.0`.
    EXPECT_EQ(to_compact_text(health["ramMb"]), "42.0");
    EXPECT_EQ(health["isActive"], true);
}

TEST(PrivacyCommands, PrivacyStatsAnswerEightReasons) {
    FrameFixture fixture;
    // A fresh fixture has blocked nothing, but still lists all eight reasons and an empty list of
    // blocked apps.
    const OrderedJson stats = answer_of(fixture, "get_privacy_stats", "{}");
    EXPECT_EQ(stats["totalBlocked"], 0);
    EXPECT_EQ(stats["reasons"].size(), 8u);
    EXPECT_EQ(to_compact_text(stats["blockedApps"]), "[]");
}

}  // namespace
}  // namespace torlu
