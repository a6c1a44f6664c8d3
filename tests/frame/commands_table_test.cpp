/*
 * Checks the command table against the page contract and drives the dispatcher through
 * `FrameFixture`. Some tests read the table alone: its names, in order, and the thread kind each
 * command runs on. The others build a fresh fixture and call `invoke`, which dispatches one
 * `Invocation` and blocks until its `respond` callback fires. Meanwhile `answer_count` counts
 * every answer, so a test can prove each call was answered exactly once and that unknown names
 * were never answered. The parameterised cases feed raw JSON text through the argument decoders
 * and compare the full answer text, success or rejection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "commands_fixture.h"
#include "frame/commands/command_table.h"
#include "policy/policy_file.h"
#include "records/json.h"
#include "support/default_vault_view.h"

namespace torlu {
namespace {

using testing::FrameFixture;

// The page contract: every name the web interface and the tray may call.
const std::vector<std::string> kCommandNames = {
    "ask_torlu",
    "clear_local_vault",
    "close_sign_in_notice",
    "complete_auth_callback",
    "complete_pairing_code",
    "copy_thread_context",
    "export_encrypted_ledger",
    "get_capture_primitives",
    "get_collector_health",
    "get_daily_brief",
    "get_database_status",
    "get_mcp_config_snippet",
    "get_mcp_status",
    "get_morning_report_pref",
    "get_open_loops",
    "get_privacy_stats",
    "get_settings",
    "get_sign_in_notice",
    "get_thread_detail",
    "get_threads_by_bucket",
    "get_vault_policy",
    "issue_personal_mcp_token",
    "list_timeline_snapshots",
    "list_work_threads",
    "logout_account",
    "mark_thread_closed",
    "open_main_window",
    "open_single_uri",
    "open_spotlight_window",
    "reopen_thread",
    "restore_snapshot",
    "restore_workspace",
    "resume_thread",
    "save_settings",
    "send_brief_to_orvane",
    "set_capture_paused",
    "set_collector_state",
    "set_morning_report_pref",
    "snooze_thread",
    "start_browser_login",
    "take_tray_action_refusal",
    "toggle_capture_primitive",
    "update_gate_policy",
    "update_vault_policy",
    "wipe_local_history",
    "window_close",
    "window_minimize",
    "window_toggle_maximize",
};

// Renders an answer as one comparable string: a success as compact JSON, a failure as "error: "
// plus its text, matching the format of `DecodeCase::answer`.
std::string answer_text(const CommandAnswer& answer) {
    return answer ? to_compact_text(*answer) : "error: " + answer.error();
}

// Only the contract names may be in the table, with no extra, missing or duplicated entry.
TEST(CommandTable, HoldsExactlyTheContractNames) {
    std::vector<std::string> names;
    for (const auto& entry : commands::command_table()) {
        names.emplace_back(entry.name);
    }
    std::vector<std::string> expected = kCommandNames;
    // Only the contract copy is sorted, never the table's names, so this equality also requires
    // the table itself to be stored in ascending name order.
    std::ranges::sort(expected);
    EXPECT_EQ(names, expected);
    // The fixed count checks the contract list itself: a name added to both the list and the table
    // would still pass the equality above.
    EXPECT_EQ(names.size(), 48u);
}

// Window commands run on the UI thread; the commands that hand locations to the opener wait for
// it on workers of their own; everything else runs on the workers that serve the pages.
TEST(CommandTable, EachCommandRunsWhereItsWorkBelongs) {
    // Names expected to report `RunsOn::ui_thread`.
    const std::vector<std::string_view> window_commands = {
        "open_main_window", "open_spotlight_window", "window_close", "window_minimize",
        "window_toggle_maximize"};
    // Names expected to report `RunsOn::opener_worker`.
    const std::vector<std::string_view> opener_commands = {"open_single_uri", "restore_snapshot",
                                                           "restore_workspace", "resume_thread"};
    // Every command that changes the policy file, the settings row, a thread's status or the
    // history; the sign-ins take a turn for their writes alone, and so does logout, once it holds
    // the credential lock a sign-in may keep while it waits for its own turn.
    const std::vector<std::string_view> changes = {
        "clear_local_vault",       "mark_thread_closed",  "reopen_thread",
        "save_settings",           "set_capture_paused",  "set_collector_state",
        "set_morning_report_pref", "snooze_thread",       "toggle_capture_primitive",
        "update_gate_policy",      "update_vault_policy", "wipe_local_history"};
    // Any name not found in the three lists must be on the plain `worker` kind; a table entry
    // outside the contract would fall there too.
    for (const auto& entry : commands::command_table()) {
        commands::RunsOn expected = commands::RunsOn::worker;
        // `count == 1` is a membership test; the if-chain checks the lists in order, so a name
        // placed in two lists would take the first match.
        if (std::ranges::count(window_commands, entry.name) == 1) {
            expected = commands::RunsOn::ui_thread;
        } else if (std::ranges::count(opener_commands, entry.name) == 1) {
            expected = commands::RunsOn::opener_worker;
        } else if (std::ranges::count(changes, entry.name) == 1) {
            expected = commands::RunsOn::change_lane;
        }
        EXPECT_EQ(entry.runs_on, expected) << entry.name;
    }
}

// Empty arguments make many commands answer with an argument error; only the arrival of an answer
// is checked here, not its success.
TEST(CommandTable, EveryCommandIsAnsweredExactlyOnceEvenWithoutArguments) {
    FrameFixture fixture;
    for (const auto& name : kCommandNames) {
        if (name == "window_close") {
            // The `window` argument of `invoke` defaults to "main".
            continue;  // from `main` it ends the application; covered with the windows
        }
        // `invoke` returns once the first answer is set, so a single increment over `before` shows
        // one answer per call.
        const int before = fixture.answer_count;
        auto answer = fixture.invoke(name, OrderedJson::object());
        // An empty optional means `dispatch` reported the name as unknown.
        ASSERT_TRUE(answer.has_value()) << name << " was not handled";
        EXPECT_EQ(fixture.answer_count, before + 1) << name;
    }
}

// Covers case changes, a leading or trailing space, one letter short, the empty name, and a
// tray-style name with a dash.
TEST(CommandTable, NamesAreMatchedWholeAndCaseSensitive) {
    FrameFixture fixture;
    for (const char* name : {"Get_settings", "get_settings ", " get_settings", "GET_SETTINGS",
                             "get_setting", "", "tray-click"}) {
        // `invoke` returns no value as soon as `dispatch` returns false, without waiting.
        EXPECT_FALSE(fixture.invoke(name, OrderedJson::object()).has_value()) << name;
    }
    // Zero answers in total: the dispatcher must refuse unknown names without calling `respond`.
    EXPECT_EQ(fixture.answer_count, 0);
}

// One decoding case: a command name, its arguments as raw JSON text, and the exact expected answer
// text.
struct DecodeCase {
    const char* command;
    const char* args;
    const char* answer;  // compact JSON, or "error: " and the rejection text
};

// Lets gtest name a failing case by command and arguments rather than by the struct's bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.command << " " << c.args;
}

// Parameterised over the `DecodeCase` values instantiated below.
class ArgumentDecoding : public ::testing::TestWithParam<DecodeCase> {};

// Each case gets its own fixture, so writes from one case cannot change another's answer. Worked
// example: `snooze_thread` with hours 2 answers 1700007200, the fixture clock's 1700000000 plus 2
// × 3600; hours 3 gives 1700010800.
TEST_P(ArgumentDecoding, AnswersAsTheTypeTableSays) {
    const DecodeCase& c = GetParam();
    FrameFixture fixture;
    // Arguments are parsed from text, so floats such as `1e2`, out-of-range integers and
    // non-object argument sets reach the decoder exactly as a page would send them.
    auto answer = fixture.invoke(c.command, OrderedJson::parse(c.args));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer_text(*answer), c.answer) << c.command << " " << c.args;
}

// An answer from the body (or a not-built body's own text) shows the arguments were accepted.
INSTANTIATE_TEST_SUITE_P(
    CommandTable, ArgumentDecoding,
    ::testing::Values(
        // integers
        DecodeCase{"snooze_thread", R"({"threadId":"t1","hours":2})", "1700007200"},
        DecodeCase{"snooze_thread", R"({"threadId":"t1","hours":1.5})",
                   "error: invalid args `hours` for command `snooze_thread`: invalid type: "
                   "floating point `1.5`, expected i64"},
        DecodeCase{"snooze_thread", R"({"threadId":"t1","hours":"2"})",
                   "error: invalid args `hours` for command `snooze_thread`: invalid type: "
                   "string \"2\", expected i64"},
        DecodeCase{"snooze_thread", R"({"threadId":"t1","hours":null})",
                   "error: invalid args `hours` for command `snooze_thread`: invalid type: "
                   "null, expected i64"},
        DecodeCase{"snooze_thread", R"({"threadId":"t1","hours":1e2})",
                   "error: invalid args `hours` for command `snooze_thread`: invalid type: "
                   "floating point `100.0`, expected i64"},
        DecodeCase{"snooze_thread", R"({"threadId":"t1","hours":9223372036854775808})",
                   "error: invalid args `hours` for command `snooze_thread`: invalid value: "
                   "integer `9223372036854775808`, expected i64"},
        DecodeCase{"set_capture_paused", R"({"minutes":1.5})",
                   "error: invalid args `minutes` for command `set_capture_paused`: invalid "
                   "type: floating point `1.5`, expected i64"},
        // the first argument in table order is the one reported
        DecodeCase{"snooze_thread", R"({})",
                   "error: invalid args `threadId` for command `snooze_thread`: command "
                   "snooze_thread missing required key threadId"},
        DecodeCase{"restore_snapshot", R"({"uris":[1],"threadId":5})",
                   "error: invalid args `uris` for command `restore_snapshot`: invalid type: "
                   "integer `1`, expected a string"},
        DecodeCase{"restore_snapshot", R"({"uris":[],"threadId":5})",
                   "error: invalid args `threadId` for command `restore_snapshot`: invalid "
                   "type: integer `5`, expected a string"},
        DecodeCase{"restore_snapshot", R"({"uris":[],"threadId":null})",
                   "error: No reopenable files or tabs were saved in this checkpoint."},
        // numbers
        DecodeCase{"get_open_loops", R"({"minPriority":65})", "[]"},
        DecodeCase{"get_open_loops", R"({"minPriority":"65"})",
                   "error: invalid args `minPriority` for command `get_open_loops`: invalid "
                   "type: string \"65\", expected f64"},
        // optional texts: absent and null alike
        DecodeCase{"list_work_threads", R"({})", "[]"},
        DecodeCase{"list_work_threads", R"({"filter":null})", "[]"},
        DecodeCase{"list_work_threads", R"({"filter":5})",
                   "error: invalid args `filter` for command `list_work_threads`: invalid "
                   "type: integer `5`, expected a string"},
        DecodeCase{"open_main_window", R"({"route":null})", "null"},
        DecodeCase{"open_main_window", R"({})", "null"},
        DecodeCase{"get_threads_by_bucket", R"({"bucket":"today","searchQuery":null})", "[]"},
        DecodeCase{"send_brief_to_orvane", R"({})",
                   "\"[TORLU -> Orvane Handoff] Workspace clear \u2014 no active threads "
                   "pending.\""},
        DecodeCase{"issue_personal_mcp_token", R"({"label":null})",
                   "error: No saved cloud session"},
        // flags, records and JSON values
        DecodeCase{"set_morning_report_pref", R"({"enabled":"yes"})",
                   "error: invalid args `enabled` for command `set_morning_report_pref`: "
                   "invalid type: string \"yes\", expected a boolean"},
        DecodeCase{"toggle_capture_primitive", R"({"id":"chrome_mv3","enabled":1})",
                   "error: invalid args `enabled` for command `toggle_capture_primitive`: "
                   "invalid type: integer `1`, expected a boolean"},
        DecodeCase{"update_gate_policy", R"({"policies":[true,false]})",
                   "error: invalid args `policies` for command `update_gate_policy`: invalid "
                   "length 2, expected struct GatePolicy with 3 elements"},
        DecodeCase{"update_gate_policy",
                   R"({"policies":{"requireApprovalExternal":true,"shareActiveThreadOnly":false}})",
                   "error: invalid args `policies` for command `update_gate_policy`: missing "
                   "field `autoRedactSecrets`"},
        // a patch that is not an object changes nothing and answers the view
        DecodeCase{"update_vault_policy", R"({"patch":5})", testing::kDefaultVaultView},
        DecodeCase{"update_vault_policy", R"({})",
                   "error: invalid args `patch` for command `update_vault_policy`: command "
                   "update_vault_policy missing required key patch"},
        DecodeCase{"save_settings", R"({"settings":null})",
                   "error: invalid args `settings` for command `save_settings`: invalid type: "
                   "null, expected struct UserSettings"},
        // extra keys are ignored
        DecodeCase{"get_morning_report_pref", R"({"unused":[1,2]})", "true"},
        DecodeCase{"snooze_thread", R"({"threadId":"t1","hours":3,"extra":true})", "1700010800"},
        // an argument set that is not an object
        DecodeCase{"snooze_thread", R"([1,2])",
                   "error: invalid args `threadId` for command `snooze_thread`: command "
                   "snooze_thread expected a JSON object of arguments"},
        DecodeCase{"list_work_threads", R"("raw")",
                   "error: invalid args `filter` for command `list_work_threads`: command "
                   "list_work_threads expected a JSON object of arguments"},
        DecodeCase{"get_morning_report_pref", R"("raw")", "true"},
        // the sign-in commands decode on their worker
        DecodeCase{"complete_pairing_code", R"({"code":7})",
                   "error: invalid args `code` for command `complete_pairing_code`: invalid "
                   "type: integer `7`, expected a string"},
        DecodeCase{"complete_auth_callback", R"({"deepLinkUrl":"orvane-torlu://auth/callback"})",
                   "error: This callback needs a new TORLU desktop sign-in"},
        // two names, one body
        DecodeCase{"clear_local_vault", R"({})", "null"},
        DecodeCase{"wipe_local_history", R"({})", "null"}));

// Each bad `minutes` value (float, string, null) must be rejected before `set_capture_paused` does
// any work.
TEST(CommandTable, ArgumentErrorKeepsTheBodyFromRunning) {
    FrameFixture fixture;
    for (const char* minutes : {"1.5", "\"60\"", "null"}) {
        auto answer =
            fixture.invoke("set_capture_paused",
                           OrderedJson::parse(std::string(R"({"minutes":)") + minutes + "}"));
        ASSERT_TRUE(answer.has_value());
        // There is an answer, but it is a failure.
        EXPECT_FALSE(*answer) << minutes;
    }
    // Neither a policy file nor a log entry appears after three rejected calls, so the body never
    // ran for any of them.
    EXPECT_FALSE(std::filesystem::exists(policy::policy_path(fixture.env)));
    EXPECT_TRUE(fixture.take_log().empty());
}

// Reads the settings, changes one field and saves the whole record back through `save_settings`.
TEST(CommandTable, SettingsRoundTripThroughTheSettingsRow) {
    FrameFixture fixture;
    auto read = fixture.invoke("get_settings", OrderedJson::object());
    // Both the optional and the answer inside it must hold values before the record is used.
    ASSERT_TRUE(read && *read) << answer_text(**read);
    OrderedJson settings = **read;
    // The integer 70 must decode into the float field and come back as 70.0 in the saved answer.
    settings["briefThreshold"] = 70;  // an integer reads as the float 70.0
    auto saved = fixture.invoke("save_settings", OrderedJson{{"settings", settings}});
    ASSERT_TRUE(saved && *saved) << answer_text(**saved);
    EXPECT_EQ(to_compact_text((**saved)["briefThreshold"]), "70.0");
    // The first key shows the saved answer keeps the record's own field order, since `OrderedJson`
    // preserves insertion order.
    EXPECT_EQ((**saved).begin().key(), "onboardingCompleted");
}

}  // namespace
}  // namespace torlu
