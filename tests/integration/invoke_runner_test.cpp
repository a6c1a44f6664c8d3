/*
 * Runs the torlu-invoke program at TORLU_INVOKE_PATH as a child process, with a temporary data
 * folder and database. Its stdout is the JSON answer and its stderr lines are the logged effects.
 * Exit code 0 means success, 1 a refused command and 2 a usage error. After a run, the tests read
 * the database and the policy file through the same FakeEnvironment to check what the run kept.
 * The runner's flags appear here: --now pins the clock, --window names the caller, and
 * --open-fails makes the opener refuse.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/fake/fake_environment.h"
#include "platform/file_replace.h"
#include "platform/path_text.h"
#include "platform/system_services.h"
#include "policy/policy_file.h"
#include "records/json.h"
#include "store/database.h"
#include "support/child_process.h"
#include "support/collector_change_log.h"
#include "support/fake_cloud_service.h"
#include "support/temp_dir.h"

namespace torlu {
namespace {

using Lines = std::vector<std::string>;

// exit_code starts at -1 so that a run which never fills it in does not look like a success.
struct RunnerOutput {
    int exit_code = -1;
    std::string out;
    Lines log;
};

// getline removes each newline, and a final trailing newline does not produce an empty last line.
Lines split_lines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The real runner, as a test or a person would start it, against a data folder and database
// of the test's own.
class InvokeRunner : public ::testing::Test {
  protected:
    // The same paths are given to the child and used by query and load_policy here, so checks made
    // in this process see exactly what the child wrote.
    InvokeRunner() {
        env.set("LOCALAPPDATA", (dir / "appdata").string());
        env.set("ORVANE_TORLU_DB", (dir / "db" / "torlu.db").string());
    }

    RunnerOutput invoke(std::vector<std::string> args) {
        const auto out_path = dir / "stdout";
        const auto err_path = dir / "stderr";
        // The program path becomes argv[0]. The child is given only the listed variables plus the
        // extras; COMPUTERNAME is fixed so that the device name comes out the same on every
        // machine.
        args.insert(args.begin(), TORLU_INVOKE_PATH);
        std::vector<std::string> environment = {"LOCALAPPDATA=" + *env.get("LOCALAPPDATA"),
                                                "ORVANE_TORLU_DB=" + *env.get("ORVANE_TORLU_DB"),
                                                "COMPUTERNAME=INVOKE-PC"};
        environment.insert(environment.end(), extra_environment.begin(), extra_environment.end());
        RunnerOutput run;
        run.exit_code = testing::run_child_process(args, environment, out_path, err_path);
        // A missing stdout file yields a sentinel that no real answer matches, while a missing
        // stderr file simply yields an empty log.
        run.out = platform::read_file(out_path).value_or("<no stdout>");
        run.log = split_lines(platform::read_file(err_path).value_or(""));
        return run;
    }

    // NAME=VALUE entries every later run gets besides the data folder and database.
    std::vector<std::string> extra_environment;

    std::string query(const std::string& sql) {
        store::Database database(env);
        auto connection = database.open();
        auto statement = connection->prepare(sql);
        if (!statement || !statement->step().value_or(false)) {
            return "<none>";
        }
        if (statement->column_type(0) == SQLITE_INTEGER) {
            return std::to_string(statement->column_int64(0).value_or(-999));
        }
        return statement->column_text(0).value_or("<bad>");
    }

    // The three places a collector change is kept: the settings row, the sync state and the
    // policy file.
    void expect_kept_state(const std::string& state, const std::string& paused_until,
                           const std::string& updated_at) {
        SCOPED_TRACE("kept state " + state);
        EXPECT_EQ(query("SELECT capture_paused_until FROM user_settings WHERE id = 1"),
                  paused_until);
        EXPECT_EQ(query("SELECT updated_at FROM user_settings WHERE id = 1"), updated_at);
        EXPECT_EQ(query("SELECT value FROM sync_state WHERE key = 'collector_state'"), state);
        EXPECT_EQ(policy::load_policy(env).collector_state.text(), state);
    }

    testing::TempDir dir;
    platform::FakeEnvironment env;
};

TEST_F(InvokeRunner, PauseAndStateEndToEnd) {
    // Sixty minutes from --now 1700000000 is 1700000000 + 3600 = 1700003600. That value is the
    // paused-until time, and --now itself becomes updated_at.
    RunnerOutput paused =
        invoke({"set_capture_paused", R"({"minutes":60})", "--now", "1700000000"});
    EXPECT_EQ(paused.exit_code, 0);
    EXPECT_EQ(paused.out, "null\n");
    EXPECT_EQ(paused.log,
              testing::collector_change_log("Collector: Paused", "paused",
                                            "TORLU — Paused (Standby)", "paused", 1700003600));
    expect_kept_state("paused", "1700003600", "1700000000");

    // "Shield" is accepted with a capital S and kept as "shield"; the paused-until value returns
    // to 0.
    RunnerOutput shield =
        invoke({"set_collector_state", R"({"state":"Shield"})", "--now", "1700000100"});
    EXPECT_EQ(shield.exit_code, 0);
    EXPECT_EQ(shield.log,
              testing::collector_change_log("Collector: Private Shield", "shield",
                                            "TORLU — Private Shield Active", "shield", 0));
    expect_kept_state("shield", "0", "1700000100");

    // A refusal still exits 1 with the message as a JSON string. It logs nothing and leaves the
    // policy at shield.
    RunnerOutput refused = invoke({"set_collector_state", R"({"state":"active"})"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.out, "\"Invalid collector state: active\"\n");
    EXPECT_TRUE(refused.log.empty());
    EXPECT_EQ(policy::load_policy(env).collector_state.text(), "shield");
}

TEST_F(InvokeRunner, ARestoreOpensEachLocationOnceAndAnswersAFailureWhenNoneOpened) {
    {
        store::Database database(env);
        auto connection = database.open();
        ASSERT_TRUE(connection) << connection.error();
        // The saved locations list a.example twice, so a restore has two distinct locations to
        // open, not three.
        ASSERT_TRUE(connection->execute_batch(
            "INSERT INTO work_threads (thread_id, title, location_uris, updated_at) VALUES "
            "('t1', 'Plan', '[\"https://a.example/\", \"https://b.example/\", "
            "\"https://a.example/\"]', 1700000000)"));
    }
    RunnerOutput restored = invoke({"restore_workspace", R"({"threadId":"t1"})"});
    EXPECT_EQ(restored.exit_code, 0);
    // Each location is opened once, so the count is 2 and not 3.
    EXPECT_EQ(OrderedJson::parse(restored.out)["restoredCount"], 2);
    Lines opened;
    for (const std::string& line : restored.log) {
        if (const OrderedJson entry = OrderedJson::parse(line); entry.contains("open")) {
            opened.push_back(entry["open"]);
        }
    }
    // The order in which locations open is not checked, so the list is sorted before the
    // comparison.
    std::ranges::sort(opened);
    EXPECT_EQ(opened, (Lines{"https://a.example/", "https://b.example/"}));

    // With the opener refusing every location, the failure text counts the 2 distinct saved
    // locations.
    RunnerOutput failed = invoke({"resume_thread", R"({"threadId":"t1"})", "--open-fails"});
    EXPECT_EQ(failed.exit_code, 1);
    EXPECT_TRUE(failed.out.starts_with(
        "\"Nothing could be reopened: none of the 2 saved locations opened."))
        << failed.out;

    // The refusing opener is this system's own, word for word.
    RunnerOutput refused =
        invoke({"open_single_uri", R"({"uri":"https://a.example/"})", "--open-fails"});
    EXPECT_EQ(refused.exit_code, 1);
    // The answer is the refusal text of the system opener, encoded as a JSON string.
    EXPECT_EQ(refused.out,
              to_compact_text(OrderedJson(platform::system_opener_refusal_text())) + "\n");
#ifdef _WIN32
    EXPECT_TRUE(refused.out.starts_with("\"ShellExecuteW: ")) << refused.out;
#else
    EXPECT_EQ(refused.out, "\"xdg-open failed with exit status 4\"\n");
#endif
}

TEST_F(InvokeRunner, ArgumentErrorsAndUnknownNamesAreRejections) {
    RunnerOutput bad = invoke({"set_capture_paused", R"({"minutes":"60"})"});
    EXPECT_EQ(bad.exit_code, 1);
    // A string where a number is expected is a refusal with exit 1, and the message names both the
    // argument and the command.
    EXPECT_EQ(bad.out,
              "\"invalid args `minutes` for command `set_capture_paused`: invalid type: string "
              "\\\"60\\\", expected i64\"\n");
    EXPECT_TRUE(bad.log.empty());

    // Command names are matched case-sensitively.
    RunnerOutput unknown = invoke({"Set_capture_paused", R"({"minutes":60})"});
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_EQ(unknown.out, "\"command Set_capture_paused not found\"\n");

    // Every argument text that cannot be read is a usage error with its reason, never an abort.
    const std::string deep =
        "{\"a\":" + std::string(50000, '[') + std::string(50000, ']') + ",\"b\":1}";
    struct Unreadable {
        std::string args;
        std::string reason;
    };
    const Unreadable unreadable[] = {
        {"{", "syntax error"},
        {R"({"minPriority":1e400})", "number overflow"},
        {deep, "recursion limit exceeded"},
    };
    for (const auto& [args, reason] : unreadable) {
        RunnerOutput refused = invoke({"get_settings", args});
        // Unreadable arguments exit with 2 and empty stdout, and print exactly one stderr line
        // that names the reason.
        EXPECT_EQ(refused.exit_code, 2) << reason;
        EXPECT_EQ(refused.out, "") << reason;
        ASSERT_EQ(refused.log.size(), 1u) << reason;
        EXPECT_TRUE(refused.log[0].starts_with("torlu-invoke: JSON-ARGS cannot be read: "))
            << refused.log[0];
        EXPECT_NE(refused.log[0].find(reason), std::string::npos) << refused.log[0];
    }
}

// The pinned clock counts in the steady clock's units: a time it cannot hold is a usage error,
// not an overflow.
TEST_F(InvokeRunner, NowOutsideWhatTheClockHoldsIsAUsageError) {
    // 9223372036 is the int64 maximum 9223372036854775807 divided by 10^9 and truncated, so a
    // whole second beyond it, in either direction, is refused with exit 2.
    const struct {
        const char* now;
        int exit_code;
    } cases[] = {
        {"9223372036", 0},  {"-9223372036", 0},         {"9223372037", 2},
        {"-9223372037", 2}, {"9223372036854775807", 2}, {"99999999999999999999", 2},
    };
    for (const auto& c : cases) {
        RunnerOutput run = invoke({"get_morning_report_pref", "{}", "--now", c.now});
        EXPECT_EQ(run.exit_code, c.exit_code) << c.now;
        if (c.exit_code == 2) {
            ASSERT_EQ(run.log.size(), 1u) << c.now;
            EXPECT_EQ(run.log[0], std::string("--now takes whole Unix seconds from -9223372036 to "
                                              "9223372036, not `") +
                                      c.now + "`");
        }
    }
}

TEST_F(InvokeRunner, TrayClickTogglesThePopoverAndWindowsFollowTheCaller) {
    // With no button given, the click counts as a left click and shows the popover at the same
    // place the in-process tests compute.
    RunnerOutput click = invoke({"tray-click", R"({"x":1900,"y":1060})"});
    EXPECT_EQ(click.exit_code, 0);
    EXPECT_EQ(click.out, "null\n");
    EXPECT_EQ(click.log, (Lines{R"({"window":"tray-popover","op":"set_position","x":1564,"y":620})",
                                R"({"window":"tray-popover","op":"show"})",
                                R"({"window":"tray-popover","op":"set_focus"})"}));

    RunnerOutput right = invoke({"tray-click", R"({"x":1900,"y":1060,"button":"right"})"});
    EXPECT_EQ(right.exit_code, 0);
    EXPECT_TRUE(right.log.empty());

    // --window makes spotlight the caller, so spotlight is the window that is maximized.
    RunnerOutput maximized = invoke({"window_toggle_maximize", "{}", "--window", "spotlight"});
    EXPECT_EQ(maximized.exit_code, 0);
    EXPECT_EQ(maximized.out, "true\n");
    EXPECT_EQ(maximized.log, (Lines{R"({"window":"spotlight","op":"maximize"})"}));

    // With no --window, the caller is main, so closing logs an exit entry while the runner itself
    // still exits with 0.
    RunnerOutput closed = invoke({"window_close", "{}"});
    EXPECT_EQ(closed.exit_code, 0);
    EXPECT_EQ(closed.out, "null\n");
    EXPECT_EQ(closed.log, (Lines{R"({"exit":0})"}));
}

// A browser sign-in across two runs of the runner, as across a browser and a deep link: the
// address the first hands to the (recording) opener carries the state the service's link brings
// back to the second. The sealing key lives in the home folder, there being no keyring.
TEST_F(InvokeRunner, ABrowserSignInFinishesFromTheOpenedAddress) {
    testing::FakeCloudService service;
    // The fake service answers the token request with a 43-character refresh token.
    service.answer("/auth/token", 200,
                   R"({"token":"a","tenant_id":"tenant-9","email":"me@example.com",)"
                   R"("refresh_token":")" +
                       std::string(43, 'R') + R"(","expires_in":600,"hkdf_salt":"s"})");
    // These extras point the runner at the fake service and at a temporary home folder, and apply
    // to every later run in this test.
    extra_environment = {"ORVANE_CLOUD_SYNC_URL=" + service.base_url(),
                         "HOME=" + (dir / "home").string()};

    RunnerOutput login = invoke({"start_browser_login", R"({"provider":"google"})"});
    ASSERT_EQ(login.exit_code, 0) << login.out;
    EXPECT_EQ(login.out, "\"" + service.base_url() + "\"\n");
    ASSERT_EQ(login.log.size(), 1u);
    const std::string opened = OrderedJson::parse(login.log[0])["open"];
    const std::string prefix =
        service.base_url() + "/auth/google?source=desktop&handoff=portal&state=";
    ASSERT_TRUE(opened.starts_with(prefix)) << opened;
    // The state is the 43 characters that follow the prefix in the opened address.
    const std::string state = opened.substr(prefix.size(), 43);

    // The callback link has to carry the state that the first run handed out, so the second run
    // finishes only if that state was kept between runs.
    const std::string link =
        "orvane-torlu://auth/callback?code=" + std::string(43, 'c') + "&state=" + state;
    RunnerOutput callback =
        invoke({"complete_auth_callback", OrderedJson{{"deepLinkUrl", link}}.dump()});
    ASSERT_EQ(callback.exit_code, 0) << callback.out;
    EXPECT_EQ(OrderedJson::parse(callback.out)["accountEmail"], "me@example.com");
    // Finishing the sign-in logs only the change of sync mode, and the tenant from the token
    // answer is stored next to it.
    EXPECT_EQ(callback.log,
              (Lines{R"({"event":"torlu-state-changed","payload":{"syncMode":"pro_cloud"}})"}));
    EXPECT_EQ(query("SELECT sync_mode || ' ' || tenant_id FROM user_settings WHERE id = 1"),
              "pro_cloud tenant-9");
    EXPECT_TRUE(policy::load_policy(env).cloud_sync_enabled);

    // Logging out sets the mode back to local_only and turns cloud sync off in the policy file.
    RunnerOutput logout = invoke({"logout_account"});
    ASSERT_EQ(logout.exit_code, 0) << logout.out;
    EXPECT_EQ(OrderedJson::parse(logout.out)["syncMode"], "local_only");
    EXPECT_FALSE(policy::load_policy(env).cloud_sync_enabled);

    // Even when the browser cannot be opened, the address it tried is still logged as an open, and
    // the refusal exits with 1.
    RunnerOutput no_browser =
        invoke({"start_browser_login", R"({"provider":"github"})", "--open-fails"});
    EXPECT_EQ(no_browser.exit_code, 1);
    EXPECT_EQ(no_browser.out, "\"Could not open your default browser\"\n");
    ASSERT_EQ(no_browser.log.size(), 1u);
    EXPECT_TRUE(OrderedJson::parse(no_browser.log[0])["open"].get<std::string>().starts_with(
        service.base_url() + "/auth/github?"));
}

// The runner is given its arguments as UTF-8 text, as a shell on either system hands them over,
// and answers in UTF-8: Latin, CJK and astral-plane letters survive both ways, and a file with
// such a name is found.
TEST_F(InvokeRunner, NonAsciiArgumentsAndAnswersStayUtf8) {
    // The paths are built from UTF-8 text and read back as UTF-8, so the same bytes go into the
    // JSON arguments.
    const std::string folder = platform::path_to_utf8(dir / platform::path_from_utf8("café 日本"));
    const std::string file = platform::path_to_utf8(platform::path_from_utf8(folder) /
                                                    platform::path_from_utf8("𝄞 Überblick.txt"));
    std::filesystem::create_directories(platform::path_from_utf8(folder));
    ASSERT_TRUE(platform::replace_file_atomically(platform::path_from_utf8(file), "x"));

    // An existing file is opened as it is, with the same UTF-8 text in the open log entry.
    RunnerOutput opened = invoke({"open_single_uri", OrderedJson{{"uri", file}}.dump()});
    EXPECT_EQ(opened.exit_code, 0) << opened.out;
    EXPECT_EQ(opened.out, "null\n");
    EXPECT_EQ(opened.log, (Lines{OrderedJson{{"open", file}}.dump()}));

    // A file that does not exist is refused, and the answer quotes its path unchanged.
    const std::string missing = folder + "/Ærø 東京 🎵.txt";
    RunnerOutput unavailable = invoke({"open_single_uri", OrderedJson{{"uri", missing}}.dump()});
    EXPECT_EQ(unavailable.exit_code, 1);
    EXPECT_EQ(unavailable.out, OrderedJson("Path or URL unavailable: " + missing).dump() + "\n");

    // Kept and answered as the same text.
    RunnerOutput read = invoke({"get_settings"});
    ASSERT_EQ(read.exit_code, 0) << read.out;
    OrderedJson settings = OrderedJson::parse(read.out);
    // The settings read above are changed and saved back, which puts non-ASCII text through both
    // the answer and the database.
    settings["watchedFolders"] = OrderedJson::array({folder});
    settings["blockedApps"] = OrderedJson::array({"Ærø 東京 🎵"});
    RunnerOutput saved = invoke({"save_settings", OrderedJson{{"settings", settings}}.dump()});
    ASSERT_EQ(saved.exit_code, 0) << saved.out;
    EXPECT_EQ(OrderedJson::parse(saved.out)["watchedFolders"], OrderedJson::array({folder}));
    EXPECT_NE(saved.out.find("\"Ærø 東京 🎵\""), std::string::npos) << saved.out;
    // The stored JSON keeps the letters as raw UTF-8 and not as escapes.
    EXPECT_EQ(query("SELECT blocked_apps_json FROM user_settings WHERE id = 1"),
              "[\"Ærø 東京 🎵\"]");
}

TEST_F(InvokeRunner, ReadsThePolicyAndSettingsOfTheEnvironment) {
    RunnerOutput pref = invoke({"get_morning_report_pref"});
    EXPECT_EQ(pref.exit_code, 0);
    // With nothing saved yet, the morning report preference is true.
    EXPECT_EQ(pref.out, "true\n");

    RunnerOutput settings = invoke({"get_settings", "{}", "--now", "1700000000"});
    EXPECT_EQ(settings.exit_code, 0);
    auto parsed = OrderedJson::parse(settings.out);
    // deviceName is the COMPUTERNAME that invoke sets, and the answer's first key shows that key
    // order is kept.
    EXPECT_EQ(parsed["deviceName"], "INVOKE-PC");
    EXPECT_EQ(parsed.begin().key(), "onboardingCompleted");
}

}  // namespace
}  // namespace torlu
