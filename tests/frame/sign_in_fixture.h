#pragma once

#include <chrono>
#include <future>
#include <memory>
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
        cloud.service.answer("/auth/token", 200, token_answer());
    }

    // A token answer the exchange accepts, with `token` and a refresh token of `refresh`.
    static std::string token_answer(const std::string& token = "access-1", char refresh = 'R') {
        return R"({"token":")" + token +
               R"(","tenant_id":"tenant-1","email":"user@example.com",)"
               R"("refresh_token":")" +
               std::string(43, refresh) + R"(","expires_in":900,"hkdf_salt":"salt"})";
    }

    // The next token exchanges are answered `body`, only after `delay`.
    void answer_tokens_after(std::chrono::milliseconds delay, std::string body = token_answer()) {
        ScriptedAnswer slow;
        slow.body = std::move(body);
        slow.delay = delay;
        cloud.service.answer("/auth/token", std::move(slow));
    }

    std::size_t token_requests() const { return cloud.service.requests_to("/auth/token").size(); }

    // Dispatches one command on `on` without waiting for its answer.
    static std::future<CommandAnswer> send(CommandDispatcher& on, const std::string& name,
                                           OrderedJson args) {
        auto answer = std::make_shared<std::promise<CommandAnswer>>();
        auto answered = answer->get_future();
        EXPECT_TRUE(on.dispatch(Invocation{
            .name = name,
            .args = std::move(args),
            .window_label = "main",
            .respond = [answer](CommandAnswer value) { answer->set_value(std::move(value)); },
        })) << name;
        return answered;
    }

    CommandAnswer invoke(const std::string& name, OrderedJson args) {
        return send(dispatcher, name, std::move(args)).get();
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
