// Quitting while a sign-in's exchange waits on a slow service: the dispatcher's end, which the
// quit waits for, is not held up by the request, and the sign-in stores nothing. With libcurl's
// client; WinHTTP's ends its calls by closing the request's handle, which Wine, where the Windows
// suites run, is not relied on to honour.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "cloud/cloud_request.h"
#include "cloud/protected_files.h"
#include "frame/sign_in_fixture.h"
#include "support/quit_aware_cloud.h"

namespace torlu {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::SignInFrame;

// Waits until the service has seen `count` token requests, for at most five seconds.
bool token_requests_reach(const SignInFrame& f, std::size_t count) {
    const auto give_up = Clock::now() + 5s;
    while (f.cloud.service.requests_to("/auth/token").size() < count && Clock::now() < give_up) {
        std::this_thread::sleep_for(10ms);
    }
    return f.cloud.service.requests_to("/auth/token").size() >= count;
}

TEST(QuitDuringSignIn, TheDispatcherEndsSoonAfterQuitAndTheSignInStoresNothing) {
    const struct {
        const char* command;
        // Sends the sign-in off on `dispatcher`, after what it needs on the fixture's own.
        void (*send)(SignInFrame&, CommandDispatcher&, std::promise<CommandAnswer>&);
    } kSignIns[] = {
        {"complete_pairing_code",
         [](SignInFrame&, CommandDispatcher& dispatcher, std::promise<CommandAnswer>& answer) {
             EXPECT_TRUE(dispatcher.dispatch(Invocation{
                 .name = "complete_pairing_code",
                 .args = OrderedJson::object({{"code", "AB2CD3"}}),
                 .window_label = "main",
                 .respond = [&answer](CommandAnswer value) { answer.set_value(std::move(value)); },
             }));
         }},
        {"complete_auth_callback",
         [](SignInFrame& f, CommandDispatcher& dispatcher, std::promise<CommandAnswer>& answer) {
             EXPECT_TRUE(f.invoke("start_browser_login", {{"provider", "github"}}));
             EXPECT_TRUE(dispatcher.dispatch(Invocation{
                 .name = "complete_auth_callback",
                 .args = OrderedJson::object(
                     {{"deepLinkUrl", SignInFrame::callback(f.opened_state())}}),
                 .window_label = "main",
                 .respond = [&answer](CommandAnswer value) { answer.set_value(std::move(value)); },
             }));
         }},
    };
    for (const auto& sign_in : kSignIns) {
        SCOPED_TRACE(sign_in.command);
        SignInFrame f;
        // Signed in already: the sign-in cut short must leave that session whole.
        ASSERT_TRUE(f.invoke("complete_pairing_code", {{"code", "AB2CD3"}}));
        testing::ScriptedAnswer late;
        late.body = R"({"token":"access-1","tenant_id":"tenant-1","email":"user@example.com",)"
                    R"("refresh_token":")" +
                    std::string(43, 'R') + R"(","expires_in":900,"hkdf_salt":"salt"})";
        late.delay = 10s;
        f.cloud.service.answer("/auth/token", late);
        // The application's own dispatcher and client, ended the way the quit ends them.
        testing::QuitAwareCloud quit_aware(f.cloud);
        Context context = f.context;
        context.cloud = &quit_aware.platform;
        auto dispatcher = std::make_unique<CommandDispatcher>(context);
        const UserSettings before = f.settings();
        const auto session = cloud::session_file_path(f.context);
        const std::string session_before = testing::CloudTestContext::file_bytes(session);
        std::promise<CommandAnswer> answer;
        auto answered = answer.get_future();
        sign_in.send(f, *dispatcher, answer);
        ASSERT_TRUE(token_requests_reach(f, 2)) << "the exchange never reached the service";

        const auto quit_at = Clock::now();
        f.cloud.state.shutting_down = true;
        dispatcher.reset();
        const auto ended_in = Clock::now() - quit_at;
        // Well within the quit's two seconds; the service answers only after ten.
        EXPECT_LT(ended_in, 2s);
        ASSERT_EQ(answered.wait_for(0s), std::future_status::ready);
        const CommandAnswer result = answered.get();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), cloud::kSignInStoppedAtQuit);
        EXPECT_EQ(testing::CloudTestContext::file_bytes(session), session_before);
        EXPECT_EQ(f.settings(), before);
    }
}

}  // namespace
}  // namespace torlu
