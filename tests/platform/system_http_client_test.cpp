/*
 * Tests the system HTTP client against a local FakeCloudService that answers by path and records
 * the requests it sees. post builds a direct JSON POST with two headers. send builds a client from
 * the factory and sends once; on failure it marks the test failed and returns an empty response.
 * The cases cover the exact headers and body that arrive, a redirect handed back without being
 * followed, the body size limit, and a port where nothing listens.
 */
#include <gtest/gtest.h>

#include "platform/system_services.h"
#include "support/fake_cloud_service.h"

namespace torlu::platform {
namespace {

using testing::FakeCloudService;
using testing::ScriptedAnswer;

// The system's own client: libcurl here, WinHTTP on Windows.
HttpResponse send(const HttpClientFactory& factory, const HttpRequest& request) {
    auto client = factory.build();
    EXPECT_TRUE(client);
    auto response = (*client)->send(request);
    EXPECT_TRUE(response) << (response ? "" : response.error());
    // The EXPECT above has already marked the failure; a default HttpResponse lets the caller's
    // checks still run.
    return response.value_or(HttpResponse{});
}

HttpRequest post(const std::string& url, std::string body) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer t"}};
    request.body = std::move(body);
    request.direct = true;
    return request;
}

TEST(SystemHttpClient, SendsOnlyTheGivenHeadersAndTheWholeBody) {
    FakeCloudService service;
    service.answer("/v1/ask", 201, R"({"ok":true})");
    // Large enough that a client would otherwise ask for 100-continue first.
    const std::string body = "{\"q\":\"" + std::string(300'000, 'x') + "\"}";
    const HttpResponse response =
        send(*make_system_http_client_factory(), post(service.base_url() + "/v1/ask", body));
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, R"({"ok":true})");

    const auto requests = service.requests_to("/v1/ask");
    ASSERT_EQ(requests.size(), 1u);
    const auto& seen = requests[0];
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, body);
    EXPECT_EQ(seen.header("Accept"), "*/*");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_EQ(seen.header("Authorization"), "Bearer t");
    EXPECT_FALSE(seen.header("Expect"));
    EXPECT_FALSE(seen.header("User-Agent"));
    EXPECT_FALSE(seen.header("Cookie"));
}

TEST(SystemHttpClient, HandsBackARedirectInsteadOfFollowingIt) {
    FakeCloudService service;
    ScriptedAnswer moved;
    moved.status = 302;
    moved.location = service.base_url() + "/elsewhere";
    moved.body = "moved";
    service.answer("/auth/refresh", moved);
    const HttpResponse response =
        send(*make_system_http_client_factory(), post(service.base_url() + "/auth/refresh", "{}"));
    EXPECT_EQ(response.status, 302);
    // The answer is the 302 itself, and the fake service never sees a request to /elsewhere.
    EXPECT_TRUE(service.requests_to("/elsewhere").empty());
}

TEST(SystemHttpClient, CutsAnAnswerPastTheLimitAndSaysSo) {
    FakeCloudService service;
    // The 5 MiB body (5u << 20 = 5,242,880 bytes) exceeds the 4 MiB limit (4 << 20 = 4,194,304),
    // so it comes back cut to at most the limit and flagged; the 100-byte answer arrives whole and
    // unflagged.
    service.answer("/big", 200, std::string(5u << 20, 'a'));
    service.answer("/small", 200, std::string(100, 'a'));
    const auto factory = make_system_http_client_factory(
        HttpLimits{.total_time = std::chrono::seconds(12), .max_body_bytes = std::size_t{4} << 20});
    const HttpResponse big = send(*factory, post(service.base_url() + "/big", "{}"));
    EXPECT_EQ(big.status, 200);
    EXPECT_TRUE(big.body_over_limit);
    EXPECT_LE(big.body.size(), std::size_t{4} << 20);
    const HttpResponse small = send(*factory, post(service.base_url() + "/small", "{}"));
    EXPECT_FALSE(small.body_over_limit);
    EXPECT_EQ(small.body.size(), 100u);
}

TEST(SystemHttpClient, ANoAnswerIsATransportError) {
    int closed_port = 0;
    {
        FakeCloudService gone;
        closed_port = gone.port();
    }
    auto client = make_system_http_client_factory()->build();
    ASSERT_TRUE(client);
    auto response =
        (*client)->send(post("http://127.0.0.1:" + std::to_string(closed_port) + "/x", "{}"));
    EXPECT_FALSE(response);
}

}  // namespace
}  // namespace torlu::platform
