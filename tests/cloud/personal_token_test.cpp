/*
 * Tests issue_personal_mcp_token, which posts a label to /v1/tokens through the authenticated
 * cloud call and returns either the issued token or an error text. A label is trimmed; a missing
 * or blank label becomes "TORLU Desktop (" plus COMPUTERNAME plus ")". The token call shares the
 * session handling of other calls: one refresh and retry on a 401, and settling a session that an
 * interrupted logout left set aside. sent_bodies lists each posted body in order.
 */
#include "cloud/assistants/personal_token.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cloud/set_aside_session.h"
#include "store/database.h"
#include "support/cloud_test_context.h"

namespace torlu::cloud {
namespace {

struct PersonalTokenTest : ::testing::Test {
    testing::CloudTestContext t;

    std::vector<std::string> sent_bodies() const {
        std::vector<std::string> bodies;
        for (const auto& request : t.service.requests_to("/v1/tokens")) {
            bodies.push_back(request.body);
        }
        return bodies;
    }
};

TEST_F(PersonalTokenTest, AnswersOfTheService) {
    t.save_session(t.fresh_session());
    struct Case {
        int status;
        std::string body;
        std::expected<std::string, std::string> result;
    };
    // A string token is returned even when it is empty or sits beside an error. Without one, a
    // string "error" is returned, even if empty. With neither, the generic text is returned, and a
    // body that is not JSON gets the cloud layer's invalid-response text.
    const std::vector<Case> cases = {
        {200, R"({"token":"ot_pat_1","error":"ignored"})", "ot_pat_1"},
        {200, R"({"token":""})", ""},
        {403, R"({"error":"Personal tokens need a paid plan"})",
         std::unexpected("Personal tokens need a paid plan")},
        {200, R"({"token":7,"error":""})", std::unexpected("")},
        {200, "{}", std::unexpected("Unable to issue personal token")},
        {200, R"({"token":7})", std::unexpected("Unable to issue personal token")},
        {200, R"(["token"])", std::unexpected("Unable to issue personal token")},
        {200, "not json", std::unexpected("Invalid response from TORLU")},
    };
    for (const auto& c : cases) {
        // A fresh service per case, so exactly one request is counted for each case.
        testing::FakeCloudService service;
        t.env.set("ORVANE_CLOUD_SYNC_URL", service.base_url());
        service.answer("/v1/tokens", c.status, c.body);
        EXPECT_EQ(issue_personal_mcp_token(t.context, "Laptop"), c.result) << c.body;
        ASSERT_EQ(service.requests_to("/v1/tokens").size(), 1u);
        EXPECT_EQ(service.requests_to("/v1/tokens")[0].header("Authorization"), "Bearer access-1");
    }
}

TEST_F(PersonalTokenTest, LabelIsTrimmedOrDefaulted) {
    t.save_session(t.fresh_session());
    t.service.answer("/v1/tokens", 200, R"({"token":"x"})");
    // A missing, whitespace-only or empty label all get the default built from the fixture's
    // COMPUTERNAME.
    const std::vector<std::optional<std::string>> labels = {"  My editor \t", std::nullopt, "   ",
                                                            ""};
    for (const auto& label : labels) {
        ASSERT_TRUE(issue_personal_mcp_token(t.context, label));
    }
    t.env.unset("COMPUTERNAME");
    // With COMPUTERNAME unset the name falls back to "PC"; set but empty, it is used as it is,
    // giving empty parentheses.
    ASSERT_TRUE(issue_personal_mcp_token(t.context, std::nullopt));
    t.env.set("COMPUTERNAME", "");
    ASSERT_TRUE(issue_personal_mcp_token(t.context, std::nullopt));
    EXPECT_EQ(sent_bodies(), (std::vector<std::string>{
                                 R"({"label":"My editor"})",
                                 R"j({"label":"TORLU Desktop (TEST-PC)"})j",
                                 R"j({"label":"TORLU Desktop (TEST-PC)"})j",
                                 R"j({"label":"TORLU Desktop (TEST-PC)"})j",
                                 R"j({"label":"TORLU Desktop (PC)"})j",
                                 R"j({"label":"TORLU Desktop ()"})j",
                             }));
}

TEST_F(PersonalTokenTest, WithoutASessionNothingIsSent) {
    EXPECT_EQ(issue_personal_mcp_token(t.context, std::nullopt),
              std::unexpected(std::string("No saved cloud session")));
    // Without a session the call fails before any request is made.
    EXPECT_TRUE(t.service.requests().empty());
}

TEST_F(PersonalTokenTest, An401IsAnsweredByOneRefreshAndOneRetry) {
    Session session = t.fresh_session();
    session.expires_at = 0;
    t.save_session(session);
    t.service.answer("/v1/tokens", 401, R"({"error":"expired"})");
    t.service.answer("/v1/tokens", 200, R"({"token":"ot_pat_2"})");
    t.service.answer("/auth/refresh", 200,
                     R"({"token":"access-2","refresh_token":")" + std::string(43, 'N') +
                         R"(","expires_in":600})");
    // The 401 triggers one refresh, the retry carries access-2 and gets the token, and the
    // refreshed session is saved.
    EXPECT_EQ(issue_personal_mcp_token(t.context, "x"), "ot_pat_2");
    const auto calls = t.service.requests_to("/v1/tokens");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].header("Authorization"), "Bearer access-2");
    EXPECT_EQ(t.saved_session().token, "access-2");
}

// A logout killed between setting the session aside and committing the row leaves it beside its
// own name: the next call settles it by the settings row first, as every holder of the
// credential lock does, instead of answering that there is no session.
TEST_F(PersonalTokenTest, ASessionALogoutLeftSetAsideIsSettledFirst) {
    const struct {
        bool row_names_account;
        std::expected<std::string, std::string> result;
        bool session_back;
    } cases[] = {
        {true, "ot_pat_1", true},
        {false, std::unexpected("No saved cloud session"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row_names_account ? "signed in" : "signed out");
        testing::FakeCloudService service;
        t.env.set("ORVANE_CLOUD_SYNC_URL", service.base_url());
        service.answer("/v1/tokens", 200, R"({"token":"ot_pat_1"})");
        t.save_session(t.fresh_session());
        const auto session = session_file_path(t.context);
        const std::string sealed = testing::CloudTestContext::file_bytes(session);
        // Renaming the session file to its set-aside name reproduces the logout that stopped
        // halfway.
        std::filesystem::rename(session, set_aside_path(session));
        auto connection = t.database.open();
        ASSERT_TRUE(connection);
        // Either the settings row still names an account, or it reads as signed out.
        ASSERT_TRUE(connection->execute_batch(
            c.row_names_account
                ? "UPDATE user_settings SET sync_mode = 'pro_cloud', account_email = "
                  "'user@example.com', tenant_id = 'tenant-1'"
                : "UPDATE user_settings SET sync_mode = 'local_only', account_email = '', "
                  "tenant_id = ''"));

        EXPECT_EQ(issue_personal_mcp_token(t.context, "Laptop"), c.result);
        EXPECT_EQ(service.requests_to("/v1/tokens").size(), c.session_back ? 1u : 0u);
        // The set-aside file is always gone afterwards. The session comes back byte for byte when
        // the row names an account; otherwise it is removed and no token request is made.
        EXPECT_FALSE(std::filesystem::exists(set_aside_path(session)));
        if (c.session_back) {
            EXPECT_EQ(testing::CloudTestContext::file_bytes(session), sealed);
        } else {
            EXPECT_FALSE(std::filesystem::exists(session));
        }
    }
}

}  // namespace
}  // namespace torlu::cloud
