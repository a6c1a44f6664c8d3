// Answers whose status comes in time and whose body then stalls past the client's limit. The
// loopback server that can stall a body mid-way is this system's (cpp-httplib).
#include <gtest/gtest.h>

#include "cloud/assistants/personal_token.h"
#include "cloud/session_refresh.h"
#include "cloud/sign_in/sign_in_completion.h"
#include "cloud/sign_in_fixture.h"
#include "platform/fake/loopback_only_http_client.h"
#include "platform/system_services.h"

namespace torlu::cloud {
namespace {

using namespace std::chrono_literals;

// The fixture's context with a real client that gives up on an answer after half a second.
struct ImpatientCloud {
    explicit ImpatientCloud(SignInTest& test)
        : http(platform::make_system_http_client_factory({.total_time = 500ms})),
          loopback(*http),
          platform{loopback, test.t.sealer, test.t.random},
          context(test.context) {
        context.cloud = &platform;
    }

    std::unique_ptr<platform::HttpClientFactory> http;
    platform::LoopbackOnlyHttpClientFactory loopback;
    platform::CloudPlatform platform;
    Context context;
};

TEST_F(SignInTest, ABodyThatStallsAfterTheStatusIsAnInvalidSessionNotALostConnection) {
    ImpatientCloud quick(*this);
    Context& impatient = quick.context;

    testing::ScriptedAnswer stalled;
    stalled.body = token_answer();
    stalled.body_stall = 1500ms;
    t.service.answer("/auth/token", stalled);
    const UserSettings before = settings();
    EXPECT_EQ(submit_pairing_code(impatient, "AB2CD3").error(),
              "TORLU returned an invalid session");
    EXPECT_EQ(settings(), before);
    EXPECT_FALSE(exists(session_path()));

    // Authenticated calls count a broken-off answer as a lost connection, as before.
    t.save_session(t.fresh_session());
    stalled.body = R"({"token":"ot_pat_1"})";
    t.service.answer("/v1/tokens", stalled);
    EXPECT_EQ(issue_personal_mcp_token(impatient, "Laptop").error(),
              "Could not contact TORLU. Check your connection and try again.");
}

// The status decides before the body: a 401 whose body breaks off is still a refusal, for the
// refresh and for the call that leads to it.
TEST_F(SignInTest, A401WhoseBodyBreaksOffIsStillARefusal) {
    ImpatientCloud quick(*this);
    Context& impatient = quick.context;

    testing::ScriptedAnswer cut;
    cut.status = 401;
    cut.body = R"({"error":"refresh token expired"})";
    cut.body_stall = 1500ms;
    t.save_session(t.fresh_session());
    const std::string before = bytes(session_path());
    t.service.answer("/auth/refresh", cut);
    EXPECT_EQ(refresh_session(impatient, true).error(),
              "Your TORLU session expired. Sign in again.");
    EXPECT_EQ(bytes(session_path()), before);

    t.service.answer("/auth/refresh", 200,
                     R"({"token":"access-2","refresh_token":")" + std::string(43, 'N') +
                         R"(","expires_in":600})");
    t.service.answer("/v1/tokens", cut);
    t.service.answer("/v1/tokens", 200, R"({"token":"ot_pat_1"})");
    EXPECT_EQ(issue_personal_mcp_token(impatient, "Laptop"), "ot_pat_1");
    EXPECT_EQ(t.service.requests_to("/v1/tokens").size(), 2u) << "refreshed, then sent again";
}

}  // namespace
}  // namespace torlu::cloud
