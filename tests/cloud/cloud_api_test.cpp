/*
 * Tests cloud_api_request. It loads the saved session and refreshes it first when it is about to
 * expire. It then sends the call to the configured service with a bearer token, and on a 401
 * forces one refresh and one retry. A body that parses as JSON becomes the answer whatever the
 * status; other bodies become "Invalid response from TORLU". The fixture's ask sends one fixed
 * call, and bearer_tokens lists the Authorization header of each /v1/ask request in order, showing
 * which token each attempt used.
 */
#include "cloud/cloud_api.h"

#include <gtest/gtest.h>

#include "cloud/protected_files.h"
#include "records/json.h"
#include "support/cloud_test_context.h"

namespace torlu::cloud {
namespace {

using testing::kNewRefreshToken;

// A refresh answer that replaces access-1 with access-2 and a 600-second lifetime.
const std::string kRefreshed =
    R"({"token":"access-2","refresh_token":")" + kNewRefreshToken + R"(","expires_in":600})";

struct CloudApiTest : ::testing::Test {
    testing::CloudTestContext t;
    const Context& context = t.context;

    std::expected<ParsedJson, std::string> ask() {
        return cloud_api_request(context, "POST", "/v1/ask",
                                 OrderedJson::parse(R"({"question":"q","localThreads":[]})"));
    }
    std::vector<std::string> bearer_tokens() const {
        std::vector<std::string> tokens;
        for (const auto& request : t.service.requests_to("/v1/ask")) {
            // "none" marks a request that carried no Authorization header, so such a request still
            // shows up in the list.
            tokens.push_back(request.header("Authorization").value_or("none"));
        }
        return tokens;
    }
};

TEST_F(CloudApiTest, AFreshSessionMakesOneCallWithItsBearerToken) {
    t.save_session(t.fresh_session());
    // The answer keeps the last value of a duplicated key, which the "last wins" check pins.
    t.service.answer("/v1/ask", 200, R"({"headline":"h","headline":"last wins"})");
    auto answer = ask();
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->json().at("headline"), "last wins");
    const auto requests = t.service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, R"({"question":"q","localThreads":[]})");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer access-1");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
}

TEST_F(CloudApiTest, ASessionAboutToExpireIsRefreshedFirst) {
    Session session = t.fresh_session();
    // Ten seconds from expiry counts as about to expire, so the refresh runs before the first call
    // and that call already uses access-2.
    session.expires_at = t.clock.now_unix() + 10;
    t.save_session(session);
    t.service.answer("/auth/refresh", 200, kRefreshed);
    t.service.answer("/v1/ask", 401, R"({"error":"still expired"})");
    auto answer = ask();
    ASSERT_TRUE(answer) << answer.error();
    // Because the session was just refreshed, the 401 is not followed by another refresh or retry.
    EXPECT_EQ(answer->json().at("error"), "still expired") << "after a refresh a 401 is the answer";
    EXPECT_EQ(bearer_tokens(), std::vector<std::string>{"Bearer access-2"});
    EXPECT_EQ(t.service.requests_to("/auth/refresh").size(), 1u);
}

TEST_F(CloudApiTest, A401LeadsToOneForcedRefreshAndOneRetry) {
    Session session = t.fresh_session();
    session.expires_at = 0;  // never refreshed ahead of a call
    t.save_session(session);
    t.service.answer("/auth/refresh", 200, kRefreshed);
    t.service.answer("/v1/ask", 401, R"({"error":"first"})");
    t.service.answer("/v1/ask", 401, R"({"error":"second"})");
    auto answer = ask();
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->json().at("error"), "second");
    EXPECT_EQ(bearer_tokens(), (std::vector<std::string>{"Bearer access-1", "Bearer access-2"}));
    // The three requests are the first ask, the forced refresh and the retry.
    EXPECT_EQ(t.service.requests().size(), 3u) << "two calls and one refresh at most";
    // The refreshed session is written back, so later calls start with access-2.
    EXPECT_EQ(t.saved_session().token, "access-2");
}

// When the forced refresh itself gets a 401, the call fails with the expired-session text and the
// sealed session file stays byte for byte unchanged.
TEST_F(CloudApiTest, ARefusedRefreshIsTheAnswerAndKeepsTheSession) {
    t.save_session(t.fresh_session());
    const std::string before = testing::CloudTestContext::file_bytes(session_file_path(context));
    t.service.answer("/v1/ask", 401, "{}");
    t.service.answer("/auth/refresh", 401, "{}");
    EXPECT_EQ(ask().error(), "Your TORLU session expired. Sign in again.");
    EXPECT_EQ(testing::CloudTestContext::file_bytes(session_file_path(context)), before);
}

TEST_F(CloudApiTest, AnyStatusWithJsonIsTheAnswerAndAnythingElseIsInvalid) {
    t.save_session(t.fresh_session());
    // JSON of any kind is accepted as the answer, including a bare string on a 302 and an array.
    // Empty text, HTML, 5 MiB of spaces before "{}" and arrays nested 200 deep are all refused.
    const struct {
        int status;
        std::string body;
        std::optional<OrderedJson> answer;
    } cases[] = {
        {500, R"({"error":"down"})", OrderedJson::parse(R"({"error":"down"})")},
        {302, R"("moved")", OrderedJson("moved")},
        {200, "[1,2]", OrderedJson::parse("[1,2]")},
        {200, "", std::nullopt},
        {200, "<html>", std::nullopt},
        {200, std::string(5u << 20, ' ') + "{}", std::nullopt},
        {200, std::string(200, '[') + std::string(200, ']'), std::nullopt},
    };
    for (const auto& c : cases) {
        // Each case gets its own fake service and address, so answers queued for one case cannot
        // be served to another.
        testing::FakeCloudService service;
        t.env.set("ORVANE_CLOUD_SYNC_URL", service.base_url());
        service.answer("/v1/ask", c.status, c.body);
        auto answer = ask();
        if (c.answer) {
            ASSERT_TRUE(answer) << c.status << ": " << answer.error();
            EXPECT_EQ(answer->json(), *c.answer) << c.status;
        } else {
            EXPECT_EQ(answer.error(), "Invalid response from TORLU") << c.body.substr(0, 40);
        }
    }
}

TEST_F(CloudApiTest, FailuresBeforeAndDuringTheCallHaveTheirTexts) {
    EXPECT_EQ(ask().error(), "No saved cloud session");
    EXPECT_TRUE(t.service.requests().empty());

    t.save_session(t.fresh_session());
    // A protocol-relative path or a full address would point the call at another host, so both are
    // refused before any request is made.
    for (const char* path : {"//evil.example/v1/ask", "https://evil.example/v1/ask"}) {
        EXPECT_EQ(cloud_api_request(context, "POST", path, std::nullopt).error(),
                  "Invalid TORLU service URL")
            << path;
    }
    EXPECT_TRUE(t.service.requests().empty()) << "the bearer token never leaves the service";

    int closed_port = 0;
    {
        testing::FakeCloudService gone;
        closed_port = gone.port();
    }
    t.env.set("ORVANE_CLOUD_SYNC_URL", "http://127.0.0.1:" + std::to_string(closed_port));
    EXPECT_EQ(ask().error(), "Could not contact TORLU. Check your connection and try again.");
}

// With no body, the request has an empty body and no Content-Type header.
TEST_F(CloudApiTest, ACallWithoutABodySendsNone) {
    t.save_session(t.fresh_session());
    t.service.answer("/v1/tokens", 200, R"({"token":"pat"})");
    auto answer = cloud_api_request(context, "POST", "/v1/tokens", std::nullopt);
    ASSERT_TRUE(answer) << answer.error();
    const auto requests = t.service.requests_to("/v1/tokens");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, "");
    EXPECT_FALSE(requests[0].header("Content-Type"));
}

}  // namespace
}  // namespace torlu::cloud

namespace torlu::cloud {
namespace {

// A minimal session holding only a token and a tenant gets past the session check, so the expected
// connection failure comes from the network step; the test context must not reach the built-in
// address.
TEST(CloudApiInTests, ContextsOfTheTestsReachLoopbackOnly) {
    testing::TestContext t;  // no ORVANE_CLOUD_SYNC_URL: the built-in https address
    std::filesystem::create_directories(t.database.database_folder());
    Session session;
    session.token = "t";
    session.tenant_id = "x";
    ASSERT_TRUE(
        write_sealed_file(t.context, session_file_path(t.context), serialize_session(session)));
    EXPECT_EQ(cloud_api_request(t.context, "POST", "/v1/ask", std::nullopt).error(),
              "Could not contact TORLU. Check your connection and try again.");
}

}  // namespace
}  // namespace torlu::cloud
