#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cloud/protected_files.h"
#include "cloud/saved_session.h"
#include "cloud/url.h"
#include "policy/policy_file.h"
#include "records/json.h"
#include "store/settings_row.h"
#include "support/cloud_test_context.h"

namespace torlu::cloud {

// A cloud test context with what the sign-in tests look at: the settings row, the policy, the
// credential files, and the service's token answers.
struct SignInTest : ::testing::Test {
    testing::CloudTestContext t;
    Context& context = t.context;

    // A token answer the exchange accepts; `changes` replaces or adds members.
    static std::string token_answer(const OrderedJson& changes = OrderedJson::object()) {
        OrderedJson answer = {
            {"token", "access-1"},         {"tenant_id", "tenant-1"},
            {"email", "user@example.com"}, {"refresh_token", std::string(43, 'R')},
            {"expires_in", 900},           {"hkdf_salt", "salt"},
            {"tenant_sync_key", nullptr},
        };
        for (const auto& [key, value] : changes.items()) {
            answer[key] = value;
        }
        return to_compact_text(answer);
    }

    void answer_token(int status, std::string body) {
        t.service.answer("/auth/token", status, std::move(body));
    }

    UserSettings settings() {
        auto read = store::get_settings(context);
        EXPECT_TRUE(read) << read.error();
        return read.value_or(UserSettings{});
    }

    bool exists(const std::filesystem::path& path) const { return std::filesystem::exists(path); }
    std::filesystem::path session_path() const { return session_file_path(t.context); }
    std::filesystem::path pending_path() const { return pending_login_path(t.context); }
    std::string bytes(const std::filesystem::path& path) const {
        return testing::CloudTestContext::file_bytes(path);
    }

    // The query pairs of the address the browser was sent to, last one opened.
    std::vector<std::pair<std::string, std::string>> opened_query() const {
        EXPECT_FALSE(t.opener.opened.empty());
        auto url = parse_url(t.opener.opened.back());
        EXPECT_TRUE(url);
        return parse_form_urlencoded(url->query.value_or(""));
    }
    std::string opened_state() const {
        for (const auto& [key, value] : opened_query()) {
            if (key == "state") {
                return value;
            }
        }
        return {};
    }
};

}  // namespace torlu::cloud
