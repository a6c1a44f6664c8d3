// Quitting while a sign-in's exchange waits on a slow service: the dispatcher's end, which the
// quit waits for, is not held up by the request, and the sign-in stores nothing. With libcurl's
// client; WinHTTP's ends its calls by closing the request's handle, which Wine, where the Windows
// suites run, is not relied on to honour.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "cloud/cloud_request.h"
#include "cloud/protected_files.h"
#include "frame/sign_in_fixture.h"
#include "support/comes_true_within.h"
#include "support/quit_aware_cloud.h"

namespace torlu {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::SignInFrame;

TEST(QuitDuringSignIn, TheDispatcherEndsSoonAfterQuitAndTheSignInStoresNothing) {
    const struct {
        const char* command;
        // Sends the sign-in off on `dispatcher`, after what it needs on the fixture's own.
        std::future<CommandAnswer> (*send)(SignInFrame&, CommandDispatcher&);
    } kSignIns[] = {
        {"complete_pairing_code",
         [](SignInFrame&, CommandDispatcher& dispatcher) {
             return SignInFrame::send(dispatcher, "complete_pairing_code", {{"code", "AB2CD3"}});
         }},
        {"complete_auth_callback",
         [](SignInFrame& f, CommandDispatcher& dispatcher) {
             EXPECT_TRUE(f.invoke("start_browser_login", {{"provider", "github"}}));
             return SignInFrame::send(dispatcher, "complete_auth_callback",
                                      {{"deepLinkUrl", SignInFrame::callback(f.opened_state())}});
         }},
    };
    for (const auto& sign_in : kSignIns) {
        SCOPED_TRACE(sign_in.command);
        SignInFrame f;
        // Signed in already: the sign-in cut short must leave that session whole.
        ASSERT_TRUE(f.invoke("complete_pairing_code", {{"code", "AB2CD3"}}));
        f.answer_tokens_after(10s);
        // The application's own dispatcher and client, ended the way the quit ends them.
        testing::QuitAwareCloud quit_aware(f.cloud);
        Context context = f.context;
        context.cloud = &quit_aware.platform;
        auto dispatcher = std::make_unique<CommandDispatcher>(context);
        const UserSettings before = f.settings();
        const auto session = cloud::session_file_path(f.context);
        const std::string session_before = testing::CloudTestContext::file_bytes(session);
        auto answered = sign_in.send(f, *dispatcher);
        ASSERT_TRUE(testing::comes_true_within(5s, [&] { return f.token_requests() >= 2; }))
            << "the exchange never reached the service";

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
