#pragma once

// The changes the sweeps of what a change answers when memory runs short go through: where each
// starts from, how it is asked for, and how its answer is checked against what the files and rows
// hold afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/fake/fake_environment.h"
#include "platform/file_replace.h"
#include "policy/policy_file.h"
#include "records/json.h"
#include "store/database.h"
#include "support/child_process.h"
#include "support/collector_rows_text.h"
#include "support/fake_cloud_service.h"

namespace torlu::testing::change_sweep {

namespace fs = std::filesystem;

// A data folder, database and home folder of their own, named to the runner as the program finds
// them.
struct Place {
    fs::path root;
    std::string cloud_url;

    fs::path database_file() const { return root / "db" / "torlu.db"; }
    fs::path session_file() const { return root / "db" / "auth-session.dpapi"; }
    fs::path owed_sync_off_note() const { return root / "db" / "cloud-sync-off.pending"; }
    fs::path policy_file() const {
        return root / "appdata" / "OrvaneTorlu" / "collector-policy.json";
    }

    std::vector<std::string> environment() const {
        return {"LOCALAPPDATA=" + (root / "appdata").string(),
                "ORVANE_TORLU_DB=" + database_file().string(), "HOME=" + (root / "home").string(),
                "ORVANE_CLOUD_SYNC_URL=" + cloud_url};
    }

    platform::FakeEnvironment env() const {
        platform::FakeEnvironment env;
        env.set("LOCALAPPDATA", (root / "appdata").string());
        env.set("ORVANE_TORLU_DB", database_file().string());
        env.set("ORVANE_CLOUD_SYNC_URL", cloud_url);
        return env;
    }

    // The runner's answer to a command run as the user runs it, nothing failing.
    std::string invoke(const std::vector<std::string>& arguments) const {
        std::vector<std::string> argv = {TORLU_INVOKE_PATH};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const fs::path out = root.parent_path() / "setup-answer";
        (void)run_child_process(argv, environment(), out, root.parent_path() / "setup-log");
        return platform::read_file(out).value_or("");
    }

    // The first column of the first row `sql` gives, as text.
    std::string query(const std::string& sql) const {
        const platform::FakeEnvironment place_env = env();
        store::Database database(place_env);
        auto connection = database.open();
        if (!connection) {
            return "<no database>";
        }
        auto statement = connection->prepare(sql);
        if (!statement || !statement->step().value_or(false)) {
            return "<none>";
        }
        return statement->column_text(0).value_or("<bad>");
    }

    std::string collector_rows() const {
        const platform::FakeEnvironment place_env = env();
        store::Database database(place_env);
        return collector_rows_text(database);
    }

    policy::PolicyFile policy() const { return policy::load_policy(env()); }

    bool anything_set_aside() const {
        for (const auto& entry : fs::directory_iterator(root / "db")) {
            if (entry.path().filename().string().ends_with(".set-aside")) {
                return true;
            }
        }
        return false;
    }
};

// One run's answer as the page reads it: the value (exit 0) or the error text (exit 1), and what
// the runner logged meanwhile.
struct Answer {
    bool ok = false;
    OrderedJson value;
    std::string text;  // the error text; empty for a value
    std::string log;
};

// From the runner's exit code, printed answer and log.
inline Answer read_answer(int exit_code, const std::string& printed, std::string log) {
    Answer answer;
    answer.ok = exit_code == 0;
    answer.value = OrderedJson::parse(printed, nullptr, /*allow_exceptions=*/false);
    if (!answer.ok && answer.value.is_string()) {
        answer.text = answer.value.get<std::string>();
    }
    answer.log = std::move(log);
    return answer;
}

// What a change that was not made may answer: that it could not start or finish, or a refusal
// that says the file (or everything) is left as it was.
inline bool says_not_made(const Answer& answer, const std::string& command) {
    const std::string& text = answer.text;
    return !answer.ok && (text == "TORLU could not finish " + command + ": not enough memory" ||
                          text.starts_with("TORLU could not start " + command + ": ") ||
                          text.ends_with("; it is left as it is") ||
                          text.ends_with("; everything is left as it was"));
}

// What the check of one run is given: the run's folder after it, and the template it started as.
struct Afterwards {
    const Place& place;
    const Place& before;
    const Answer& answer;
};

// Whether the change was made, and why the answer does not say so (empty where it does).
struct Verdict {
    bool made = false;
    std::string untrue;
};
using Judge = std::function<Verdict(const Afterwards&)>;

struct Change {
    std::string name;  // for the test's name
    std::vector<std::string> arguments;
    // Brings the template to where the change starts from; answers the arguments' JSON where
    // it reads them from there (the settings as stored), else nothing.
    std::function<std::string(const Place&, FakeCloudService&)> prepare;
    Judge judge;
    // Whether some allocation fails once the change stands (telling the pages, reading back).
    bool fails_after_made = true;
};

inline Verdict unless(bool made, bool holds, const std::string& why) {
    return {made, holds ? std::string() : why};
}

// Live, with the policy file written and the rows in line with it.
inline std::string start_live(const Place& place, FakeCloudService&) {
    EXPECT_EQ(place.invoke({"set_collector_state", R"({"state":"live"})"}), "null\n");
    return {};
}

inline Verdict judge_pause(const Afterwards& a) {
    const std::string file = a.place.policy().collector_state.text();
    const std::string rows = a.place.collector_rows();
    const std::string state = "file " + file + ", rows " + rows;
    const bool made = file == "paused" && rows == "-1 paused";
    const bool untouched = file == "live" && rows == "0 live";
    if (a.answer.ok) {
        return unless(made, made && a.answer.log.find("Collector: Paused") != std::string::npos,
                      "answered as paused, with the tray told, but " + state);
    }
    const std::string& text = a.answer.text;
    if (text.starts_with("Capture is paused")) {
        // The database did not open for want of memory: the file alone carries the pause.
        const bool file_only = text.find(" could not be opened (") != std::string::npos;
        return unless(file == "paused", made || (file_only && file == "paused" && rows == "0 live"),
                      "answered as paused, but " + state);
    }
    if (text.find("the file keeps the change") != std::string::npos) {
        return unless(file == "paused", file == "paused" && rows == "0 live",
                      "answered as kept, but " + state);
    }
    return unless(!untouched, untouched && says_not_made(a.answer, "set_capture_paused"),
                  "answered as not made, but " + state);
}

// The settings as stored, with the brief's threshold raised from 65 to 80.
inline std::string settings_to_save(const Place& place, FakeCloudService& service) {
    start_live(place, service);
    OrderedJson settings = OrderedJson::parse(place.invoke({"get_settings"}));
    settings["briefThreshold"] = 80.0;
    return to_compact_text(OrderedJson{{"settings", settings}});
}

inline Verdict judge_settings(const Afterwards& a) {
    const bool made = a.place.query(
                          "SELECT CASE brief_threshold WHEN 80 THEN 'saved' END "
                          "FROM user_settings") == "saved";
    if (a.answer.ok || a.answer.text.starts_with("The settings were saved")) {
        return unless(made, made, "answered as saved, but the row keeps the old threshold");
    }
    const bool policy_kept =
        platform::read_file(a.place.policy_file()) == platform::read_file(a.before.policy_file());
    return unless(made, !made && policy_kept && says_not_made(a.answer, "save_settings"),
                  std::string("answered as not saved, but the row ") +
                      (made ? "is saved" : "is not saved") +
                      (policy_kept ? "" : " and the policy file changed"));
}

// Signed in through a pairing code: a session file, the account in the row, cloud sync on.
inline std::string sign_in(const Place& place, FakeCloudService& service) {
    start_live(place, service);
    service.answer("/auth/token", 200,
                   R"({"token":"access-1","tenant_id":"tenant-1","email":"me@example.com",)"
                   R"("refresh_token":")" +
                       std::string(43, 'R') + R"(","expires_in":900,"hkdf_salt":"s"})");
    EXPECT_NE(place.invoke({"complete_pairing_code", R"({"code":"AB2CD3"})"}).find("pro_cloud"),
              std::string::npos);
    return {};
}

inline Verdict judge_logout(const Afterwards& a) {
    const std::string mode = a.place.query("SELECT sync_mode FROM user_settings");
    const bool session = fs::exists(a.place.session_file());
    const bool signed_out = mode == "local_only" && !session;
    const bool signed_in =
        mode == "pro_cloud" && session &&
        platform::read_file(a.place.session_file()) == platform::read_file(a.before.session_file());
    const bool sync_on = a.place.policy().cloud_sync_enabled;
    const bool owed = fs::exists(a.place.owed_sync_off_note());
    const std::string state = "row " + mode + (session ? ", session kept" : ", session gone") +
                              (sync_on ? ", sync on" : ", sync off") +
                              (owed ? ", sync-off owed" : "");
    if (a.place.anything_set_aside()) {
        return {signed_out, "a session file is left set aside; " + state};
    }
    if (!signed_out && !signed_in) {
        return {false, "neither signed in nor out: " + state};
    }
    const std::string& text = a.answer.text;
    const bool says_signed_out = a.answer.ok || text.starts_with("Signed out of TORLU");
    if (!signed_out) {
        return unless(false,
                      !says_signed_out && sync_on && says_not_made(a.answer, "logout_account"),
                      "answered as signed out or bare, but " + state);
    }
    if (!says_signed_out) {
        return {true, "signed out, but answered otherwise: " + state};
    }
    if (sync_on && !owed) {
        return {true, "signed out with sync on for good: " + state};
    }
    const bool says_sync_off = a.answer.ok || text.find("cloud sync is off") != std::string::npos;
    const bool says_sync_on = text.find("could not be turned off") != std::string::npos;
    return unless(true, says_sync_off != says_sync_on && says_sync_off == !sync_on,
                  "the answer says otherwise of cloud sync: " + state);
}

// A thread in the given status, for the thread changes.
inline std::function<std::string(const Place&, FakeCloudService&)> with_thread(std::string status) {
    return [status](const Place& place, FakeCloudService& service) {
        start_live(place, service);
        const platform::FakeEnvironment env = place.env();
        store::Database database(env);
        auto connection = database.open();
        EXPECT_TRUE(connection &&
                    connection->execute_batch("INSERT INTO work_threads (thread_id, title, status, "
                                              "snoozed_until, updated_at) VALUES ('t1', 'Plan', '" +
                                              status + "', 0, 1700000000)"));
        return std::string();
    };
}

inline Judge judge_thread(std::string command, std::string before) {
    return [command, before](const Afterwards& a) {
        const std::string row = a.place.query(
            "SELECT status || ' ' || snoozed_until FROM work_threads WHERE thread_id = 't1'");
        const bool made = row != before;
        if (a.answer.ok) {
            return unless(made, made, "answered as made, but the row is " + row);
        }
        return unless(made, !made && says_not_made(a.answer, command),
                      "answered as not made, but the row is " + row);
    };
}

inline std::vector<Change> changes() {
    return {
        {"Pause", {"set_capture_paused", R"({"minutes":-1})"}, start_live, judge_pause},
        {"SettingsSave", {"save_settings"}, settings_to_save, judge_settings},
        {"Logout", {"logout_account"}, sign_in, judge_logout},
        // One statement, the answer made before it: no allocation fails once it stands.
        {"MarkClosed",
         {"mark_thread_closed", R"({"threadId":"t1"})"},
         with_thread("open"),
         judge_thread("mark_thread_closed", "open 0"),
         false},
        {"Snooze",
         {"snooze_thread", R"({"threadId":"t1","hours":3})", "--now", "1700000000"},
         with_thread("open"),
         judge_thread("snooze_thread", "open 0"),
         false},
        {"Reopen",
         {"reopen_thread", R"({"threadId":"t1"})"},
         with_thread("closed"),
         judge_thread("reopen_thread", "closed 0"),
         false},
    };
}

}  // namespace torlu::testing::change_sweep
