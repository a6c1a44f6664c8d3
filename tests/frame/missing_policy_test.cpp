#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "policy/policy_file.h"
#include "records/json.h"
#include "sign_in_fixture.h"
#include "support/collector_rows_text.h"

namespace torlu {
namespace {

using testing::SignInFrame;

// A collector state the user chose, by the command the pages send, and what it leaves in the file
// and the rows.
struct Chosen {
    const char* name;
    const char* command;
    const char* args;
    const char* file_state;
    const char* rows;  // "<pause> <key>"
};
const Chosen kChosen[] = {
    {"PausedUntilResumed", "set_collector_state", R"({"state":"paused"})", "paused", "-1 paused"},
    // The fixture's clock stands at 1'700'000'000.
    {"PausedForAnHour", "set_capture_paused", R"({"minutes":60})", "paused", "1700003600 paused"},
    {"PrivateShield", "set_collector_state", R"({"state":"shield"})", "shield", "0 shield"},
};

// How the policy file came to hold no policy (a reset data folder, a database brought from
// another profile): the text it holds, none where it is removed.
struct Emptied {
    const char* name;
    std::optional<std::string> text;
};
const Emptied kEmptied[] = {
    {"Removed", std::nullopt},
    {"Emptied", ""},
    {"Blank", " \n\t\n"},
};

// A change that writes the policy file, with what it needs done first.
struct Change {
    const char* name;
    std::function<void(SignInFrame&)> before;
    std::function<CommandAnswer(SignInFrame&)> make;
};

CommandAnswer save_with(SignInFrame& f, const char* key, OrderedJson value) {
    auto settings = f.invoke("get_settings", OrderedJson::object());
    EXPECT_TRUE(settings) << settings.error();
    OrderedJson changed = settings.value_or(OrderedJson::object());
    changed[key] = std::move(value);
    return f.invoke("save_settings", OrderedJson{{"settings", changed}});
}

CommandAnswer send(SignInFrame& f, const char* command, const char* args) {
    return f.invoke(command, OrderedJson::parse(args));
}

void sign_in(SignInFrame& f) {
    auto signed_in = send(f, "complete_pairing_code", R"({"code":"AB2CD3"})");
    ASSERT_TRUE(signed_in) << signed_in.error();
}

const Change kChanges[] = {
    {"DeviceNameSave", nullptr, [](SignInFrame& f) { return save_with(f, "deviceName", "desk"); }},
    {"ThresholdSave", nullptr, [](SignInFrame& f) { return save_with(f, "briefThreshold", 70); }},
    {"MorningReportSwitch", nullptr,
     [](SignInFrame& f) { return send(f, "set_morning_report_pref", R"({"enabled":false})"); }},
    {"CaptureSource", nullptr,
     [](SignInFrame& f) {
         return send(f, "toggle_capture_primitive",
                     R"({"id":"clipboard_history","enabled":false})");
     }},
    {"RetentionChange", nullptr,
     [](SignInFrame& f) {
         return send(f, "update_vault_policy", R"({"patch":{"retentionDays":90}})");
     }},
    {"GateChange", nullptr,
     [](SignInFrame& f) {
         return send(f, "update_gate_policy",
                     R"({"policies":{"requireApprovalExternal":false,)"
                     R"("shareActiveThreadOnly":true,"autoRedactSecrets":true}})");
     }},
    {"SignIn", nullptr,
     [](SignInFrame& f) { return send(f, "complete_pairing_code", R"({"code":"AB2CD3"})"); }},
    {"Logout", &sign_in, [](SignInFrame& f) { return send(f, "logout_account", R"({})"); }},
};

// Each way of emptying the file comes with every change and every state, in turn, without
// making every combination.
const Emptied& emptied_for(const std::tuple<int, int>& param) {
    return kEmptied[(std::get<0>(param) + std::get<1>(param)) % std::size(kEmptied)];
}

class MissingPolicyTest : public ::testing::TestWithParam<std::tuple<int, int>> {
  protected:
    const Chosen& chosen() const { return kChosen[std::get<0>(GetParam())]; }
    const Emptied& emptied() const { return emptied_for(GetParam()); }
    const Change& change() const { return kChanges[std::get<1>(GetParam())]; }

    void empty_the_policy() {
        const auto path = policy::policy_path(f.cloud.env);
        std::filesystem::remove(path);
        if (emptied().text) {
            std::ofstream(path, std::ios::binary) << *emptied().text;
        }
    }

    std::string file_state() {
        const auto stored = policy::load_stored_policy(f.cloud.env);
        return stored ? stored->collector_state.text() : "<none>";
    }

    SignInFrame f;
};

// Removing or emptying the policy file is no way of asking to resume: whichever change writes it
// anew carries the pause or the Shield the rows hold, the rows keep it, and the pages say so.
TEST_P(MissingPolicyTest, AChangeThatMakesTheFileAnewKeepsThePauseOrTheShield) {
    if (change().before) {
        change().before(f);
    }
    auto chose = send(f, chosen().command, chosen().args);
    ASSERT_TRUE(chose) << chose.error();
    ASSERT_EQ(testing::collector_rows_text(f.cloud.database), chosen().rows);
    empty_the_policy();
    f.take_log();

    auto made = change().make(f);
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(file_state(), chosen().file_state);
    EXPECT_EQ(testing::collector_rows_text(f.cloud.database), chosen().rows);
    auto health = f.invoke("get_collector_health", OrderedJson::object());
    ASSERT_TRUE(health) << health.error();
    EXPECT_EQ((*health)["state"], chosen().file_state);
    for (const std::string& line : f.take_log()) {
        EXPECT_EQ(line.find("live"), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachWay, MissingPolicyTest,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kChosen))),
                       ::testing::Range(0, static_cast<int>(std::size(kChanges)))),
    [](const ::testing::TestParamInfo<std::tuple<int, int>>& param_info) {
        return std::string(kChosen[std::get<0>(param_info.param)].name) +
               emptied_for(param_info.param).name + kChanges[std::get<1>(param_info.param)].name;
    });

}  // namespace
}  // namespace torlu
