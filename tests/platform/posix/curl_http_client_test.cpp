// The system's client told to give up (the program quits) while a slow peer keeps it waiting.
#include "platform/posix/curl_http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/fake_cloud_service.h"
#include "support/set_after.h"

namespace torlu::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::FakeCloudService;
using testing::ScriptedAnswer;

HttpRequest post_to(const FakeCloudService& service, const std::string& path) {
    HttpRequest request;
    request.method = "POST";
    request.url = service.base_url() + path;
    request.body = "{}";
    request.direct = true;
    return request;
}

struct GiveUpCase {
    const char* name;
    ScriptedAnswer answer;
    // When the flag is set, from the request's start; negative: before it.
    std::chrono::milliseconds give_up_after;
};

TEST(CurlHttpClient, ARequestToldToGiveUpStopsAtOnceWhateverThePeerSaidSoFar) {
    ScriptedAnswer late;
    late.body = R"({"ok":true})";
    late.delay = 10s;
    ScriptedAnswer stalled;
    stalled.body = std::string(1000, 'a');
    stalled.body_stall = 10s;
    const GiveUpCase cases[] = {
        {"no answer yet", late, 300ms},
        {"status come, body stalled", stalled, 300ms},
        {"told before it was sent", late, -1ms},
    };
    for (const GiveUpCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCloudService service;
        service.answer("/slow", c.answer);
        std::atomic<bool> quitting{c.give_up_after < 0ms};
        const CurlHttpClientFactory factory({.give_up = &quitting});
        auto client = factory.build();
        ASSERT_TRUE(client);

        const std::jthread quit =
            c.give_up_after >= 0ms ? testing::set_after(quitting, c.give_up_after) : std::jthread();
        const auto started = Clock::now();
        auto response = (*client)->send(post_to(service, "/slow"));
        const auto took = Clock::now() - started;
        ASSERT_FALSE(response) << "answered " << response->status;
        EXPECT_EQ(response.error(), kGivenUpText);
        // Well before the peer's 10 s, and well within the quit's 2 s.
        EXPECT_LT(took, std::max(c.give_up_after, 0ms) + 1s);
        EXPECT_EQ(service.requests_to("/slow").size(), c.give_up_after < 0ms ? 0u : 1u);
    }
}

// A flag that stays unset changes nothing: the answer, its body and its limits are as ever.
TEST(CurlHttpClient, AnUnsetGiveUpFlagLetsTheRequestRunItsCourse) {
    FakeCloudService service;
    ScriptedAnswer slowish;
    slowish.status = 201;
    slowish.body = std::string(2000, 'b');
    slowish.delay = 300ms;
    service.answer("/slowish", slowish);
    service.answer("/big", 200, std::string(5000, 'c'));
    std::atomic<bool> quitting{false};
    const CurlHttpClientFactory factory({.max_body_bytes = 4096, .give_up = &quitting});

    auto answered = (*factory.build())->send(post_to(service, "/slowish"));
    ASSERT_TRUE(answered) << answered.error();
    EXPECT_EQ(answered->status, 201);
    EXPECT_EQ(answered->body, slowish.body);
    EXPECT_FALSE(answered->body_cut);

    auto big = (*factory.build())->send(post_to(service, "/big"));
    ASSERT_TRUE(big) << big.error();
    EXPECT_TRUE(big->body_over_limit);
    EXPECT_EQ(big->body.size(), 4096u);

    // A peer that is gone is still a transport error of its own, not a give-up.
    int closed_port = 0;
    {
        FakeCloudService gone;
        closed_port = gone.port();
    }
    HttpRequest nowhere = post_to(service, "/x");
    nowhere.url = "http://127.0.0.1:" + std::to_string(closed_port) + "/x";
    auto refused = (*factory.build())->send(nowhere);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error(), kGivenUpText);
}

}  // namespace
}  // namespace torlu::platform
