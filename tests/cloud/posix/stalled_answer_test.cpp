// Answers whose status comes in time and whose body then stalls past the client's limit. The
// loopback server that can stall a body mid-way is this system's (cpp-httplib).
#include <gtest/gtest.h>

#include "cloud/assistants/personal_token.h"
#include "cloud/sign_in/sign_in_completion.h"
#include "cloud/sign_in_fixture.h"
#include "platform/fake/loopback_only_http_client.h"
#include "platform/system_services.h"

namespace torlu::cloud {
namespace {

using namespace std::chrono_literals;

TEST_F(SignInTest, ABodyThatStallsAfterTheStatusIsAnInvalidSessionNotALostConnection) {
    const auto quick_http = platform::make_system_http_client_factory({.total_time = 500ms});
    platform::LoopbackOnlyHttpClientFactory loopback(*quick_http);
    platform::CloudPlatform quick{loopback, t.sealer, t.random};
    Context impatient = context;
    impatient.cloud = &quick;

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

}  // namespace
}  // namespace torlu::cloud
