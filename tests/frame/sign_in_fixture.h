#pragma once

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "cloud/url.h"
#include "commands_fixture.h"
#include "frame/commands/dispatch.h"
#include "frame/headless/headless_shell.h"
#include "frame/headless/tray_icon_names.h"
#include "policy/policy_file.h"
#include "records/json.h"
#include "store/settings_row.h"
#include "support/cloud_test_context.h"

namespace torlu::testing {

// The cloud test context behind the headless shell as start-up leaves it (three windows), with
// the command dispatcher over it: sign-ins end to end against the fake service.
struct SignInFrame {
    SignInFrame() {
        context.cloud = &cloud.cloud;
        cloud.service.answer("/auth/token", 200,
                             R"({"token":"access-1","tenant_id":"tenant-1",)"
                             R"("email":"user@example.com","refresh_token":")" +
                                 std::string(43, 'R') +
                                 R"(","expires_in":900,"hkdf_salt":"salt"})");
    }

    CommandAnswer invoke(const std::string& name, OrderedJson args) {
        std::promise<CommandAnswer> answer;
        auto answered = answer.get_future();
        EXPECT_TRUE(dispatcher.dispatch(Invocation{
            .name = name,
            .args = std::move(args),
            .window_label = "main",
            .respond = [&answer](CommandAnswer value) { answer.set_value(std::move(value)); },
        }));
        return answered.get();
    }

    // Every shell entry recorded since the last call, as compact text.
    std::vector<std::string> take_log() {
        entry_threads.clear();
        return take_entries(log);
    }

    UserSettings settings() { return store::get_settings(context).value_or(UserSettings{}); }
    bool cloud_sync() const { return policy::load_policy(cloud.env).cloud_sync_enabled; }

    // The state the browser was sent off with, from the address handed to the opener.
    std::string opened_state() const {
        if (cloud.opener.opened.empty()) {
            return {};
        }
        auto url = cloud::parse_url(cloud.opener.opened.back());
        for (const auto& [key, value] : cloud::parse_form_urlencoded(url->query.value_or(""))) {
            if (key == "state") {
                return value;
            }
        }
        return {};
    }

    static std::string callback(const std::string& state) {
        return "orvane-torlu://auth/callback?code=" + std::string(43, 'c') + "&state=" + state;
    }

    CloudTestContext cloud;
    std::vector<std::thread::id> entry_threads;
    headless::OperationLog log{
        [this](const OrderedJson&) { entry_threads.push_back(std::this_thread::get_id()); }};
    headless::HeadlessShell shell{log, &headless::name_tray_icon};
    Context context{cloud.env, cloud.clock,  cloud.database, cloud.state,
                    shell,     cloud.opener, cloud.clipboard};
    CommandDispatcher dispatcher{context};
};

}  // namespace torlu::testing
