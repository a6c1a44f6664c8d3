// Quitting while a cloud call waits on a slow service or on another process's credential lock:
// the call stops at once, says why, and leaves the credentials and the settings as they were.
// With libcurl's client; WinHTTP's ends its calls by closing the request's handle, which Wine,
// where the Windows suites run, is not relied on to honour.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "cloud/assistants/personal_token.h"
#include "cloud/cloud_request.h"
#include "cloud/sign_in/browser_login.h"
#include "cloud/sign_in/sign_in_completion.h"
#include "cloud/sign_in_fixture.h"
#include "support/lock_holding_child.h"
#include "support/quit_aware_cloud.h"
#include "support/set_after.h"

namespace torlu::cloud {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// When the user quits, after the call began.
constexpr auto kQuitAfter = 300ms;

// The service's answer ten seconds late: far past the quit's two.
testing::ScriptedAnswer late(std::string body) {
    testing::ScriptedAnswer answer;
    answer.body = std::move(body);
    answer.delay = 10s;
    return answer;
}

struct QuitCase {
    const char* name;
    // Puts the slow service or the other holder in place; what it returns lives through the call.
    std::function<std::shared_ptr<void>(SignInTest&)> arrange;
    // The call; its error text, or none when it succeeded.
    std::function<std::optional<std::string>(SignInTest&)> call;
    std::string_view answer;
};

template <typename T>
std::optional<std::string> error_of(const std::expected<T, std::string>& result) {
    return result ? std::nullopt : std::optional<std::string>(result.error());
}

std::optional<std::string> file_or_none(SignInTest& test, const std::filesystem::path& path) {
    return test.exists(path) ? std::optional<std::string>(test.bytes(path)) : std::nullopt;
}

const QuitCase kCases[] = {
    {"a pairing code's exchange",
     [](SignInTest& test) {
         test.t.service.answer("/auth/token", late(SignInTest::token_answer()));
         return std::shared_ptr<void>();
     },
     [](SignInTest& test) { return error_of(submit_pairing_code(test.context, "AB2CD3")); },
     kSignInStoppedAtQuit},
    {"a browser sign-in's exchange",
     [](SignInTest& test) {
         EXPECT_TRUE(begin_browser_login(test.context, "github"));
         test.t.service.answer("/auth/token", late(SignInTest::token_answer()));
         return std::shared_ptr<void>();
     },
     [](SignInTest& test) {
         const std::string link = "orvane-torlu://auth/callback?code=" + std::string(43, 'c') +
                                  "&state=" + test.opened_state();
         return error_of(accept_auth_callback(test.context, link));
     },
     kSignInStoppedAtQuit},
    {"an authenticated call",
     [](SignInTest& test) {
         test.t.save_session(test.t.fresh_session());
         test.t.service.answer("/v1/tokens", late(R"({"token":"ot_pat_1"})"));
         return std::shared_ptr<void>();
     },
     [](SignInTest& test) { return error_of(issue_personal_mcp_token(test.context, "Laptop")); },
     kRequestStoppedAtQuit},
    {"the refresh before an authenticated call",
     [](SignInTest& test) {
         Session due = test.t.fresh_session();
         due.expires_at = test.t.clock.now_unix() + 10;
         test.t.save_session(due);
         test.t.service.answer("/auth/refresh",
                               late(R"({"token":"access-2","refresh_token":")" +
                                    testing::kNewRefreshToken + R"(","expires_in":600})"));
         return std::shared_ptr<void>();
     },
     [](SignInTest& test) { return error_of(issue_personal_mcp_token(test.context, "Laptop")); },
     kRequestStoppedAtQuit},
    {"a sign-in waiting for another process's credential lock",
     [](SignInTest& test) {
         test.answer_token(200, SignInTest::token_answer());
         return std::static_pointer_cast<void>(
             std::make_shared<testing::LockHoldingChild>(credential_lock_path(test.context)));
     },
     [](SignInTest& test) { return error_of(submit_pairing_code(test.context, "AB2CD3")); },
     kNotMadeAtQuit},
};

class StoppedAtQuitTest : public SignInTest {
  protected:
    StoppedAtQuitTest() { context.cloud = &quit_aware.platform; }

    testing::QuitAwareCloud quit_aware{t};
};

TEST_F(StoppedAtQuitTest, ACallUnderWayStopsAtOnceAndChangesNothing) {
    for (const QuitCase& c : kCases) {
        SCOPED_TRACE(c.name);
        t.state.shutting_down = false;
        const std::shared_ptr<void> held = c.arrange(*this);
        const UserSettings settings_before = settings();
        const auto session_before = file_or_none(*this, session_path());
        const auto pending_before = file_or_none(*this, pending_path());

        std::jthread quit = testing::set_after(t.state.shutting_down, kQuitAfter);
        const auto started = Clock::now();
        const std::optional<std::string> error = c.call(*this);
        const auto took = Clock::now() - started;
        quit.join();

        EXPECT_EQ(error, std::string(c.answer));
        // Well before the service's ten seconds or the lock wait's two, within the quit's two.
        EXPECT_LT(took, kQuitAfter + 1s);
        EXPECT_EQ(settings(), settings_before);
        EXPECT_EQ(file_or_none(*this, session_path()), session_before) << "no partial session";
        EXPECT_EQ(file_or_none(*this, pending_path()), pending_before);
    }
}

}  // namespace
}  // namespace torlu::cloud
