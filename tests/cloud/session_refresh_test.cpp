/*
 * Tests refresh_session. It reads the sealed session and goes on when the session is forced or
 * due, with 30 seconds or less left. It then posts the refresh token to /auth/refresh on the
 * session's own service or the configured one, checks the answer, and seals the new pair back into
 * the session file. The tests check that any failure leaves the file byte for byte, that two
 * refreshes at once spend the token once, and, through LockableSealer, that the token is not sent
 * while the new pair cannot be sealed. A fake service records requests and plays scripted answers;
 * a fake clock fixes the times.
 */
#include "cloud/session_refresh.h"

#include <gtest/gtest.h>

#include <thread>

#include "cloud/cloud_api.h"
#include "cloud/protected_files.h"
#include "platform/fake/fake_http_client.h"
#include "support/cloud_test_context.h"
#include "support/lockable_sealer.h"

namespace torlu::cloud {
namespace {

using testing::kNewRefreshToken;

// The "ignored" member makes the parser accept unknown fields. expires_in goes in unquoted, so
// "600" becomes the number 600, while "\"600\"" would give a string.
std::string refreshed_answer(std::string token, std::string refresh_token, std::string expires_in) {
    return R"({"token":")" + token + R"(","refresh_token":")" + refresh_token +
           R"(","expires_in":)" + expires_in + R"(,"ignored":true})";
}

struct RefreshTest : ::testing::Test {
    testing::CloudTestContext t;
    const Context& context = t.context;

    // The raw sealed bytes, so any rewrite of the file shows up, even one with the same content.
    std::string session_bytes() const {
        return testing::CloudTestContext::file_bytes(session_file_path(context));
    }
};

TEST_F(RefreshTest, ADueSessionIsRenewedAndSealedAgain) {
    Session session = t.fresh_session();
    // 10 s ahead, then the clock moves 3 s, leaving 7 s: inside the window, so the unforced call
    // refreshes.
    session.expires_at = t.clock.now_unix() + 10;
    session.tenant_sync_key = "a2V5";
    t.save_session(session);
    t.service.answer("/auth/refresh", 200, refreshed_answer("access-2", kNewRefreshToken, "600"));
    t.clock.advance(3);

    ASSERT_TRUE(refresh_session(context, false));
    const auto requests = t.service.requests_to("/auth/refresh");
    ASSERT_EQ(requests.size(), 1u);
    // The body holds only the old refresh token, and no Authorization header is sent: the access
    // token takes no part in the refresh.
    EXPECT_EQ(requests[0].body, R"({"refresh_token":")" + session.refresh_token + "\"}");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_FALSE(requests[0].header("Authorization"));

    Session expected = session;
    expected.token = "access-2";
    expected.refresh_token = kNewRefreshToken;
    // Both times are taken from the clock at refresh; expires_at is now + 600 from expires_in.
    expected.sealed_at = t.clock.now_unix();
    expected.expires_at = t.clock.now_unix() + 600;
    EXPECT_EQ(t.saved_session(), expected) << "expires_in, cloud_url and the rest stay";
}

TEST_F(RefreshTest, OnlyADueOrForcedSessionIsRefreshed) {
    Session session = t.fresh_session();
    // 31 s left: one second outside the window.
    session.expires_at = t.clock.now_unix() + 31;
    t.save_session(session);
    t.service.answer("/auth/refresh", 200, refreshed_answer("access-2", kNewRefreshToken, "600"));
    ASSERT_TRUE(refresh_session(context, false));
    EXPECT_TRUE(t.service.requests().empty()) << "31 s left: not due";

    t.clock.advance(1);  // exactly 30 s left: due
    ASSERT_TRUE(refresh_session(context, false));
    EXPECT_EQ(t.service.requests().size(), 1u);

    // Forcing skips the expiry check.
    ASSERT_TRUE(refresh_session(context, true));
    EXPECT_EQ(t.service.requests().size(), 2u) << "forced, although fresh";
}

TEST_F(RefreshTest, RefusedOrBrokenRefreshesLeaveTheFileByteForByte) {
    // Each failure maps to one text by cause. A 401 gives the expired text. Any other non-200
    // status, a redirect included, gives unavailable. A body that is no valid record, including 5u
    // << 20 = 5,242,880 leading blanks, gives invalid. Bad values give incomplete: an expires_in
    // of 0, -5 or 901 (where 600 is taken), an empty token, or a refresh token of 42 characters,
    // with or without a trailing =.
    const struct {
        int status;
        std::string body;
        const char* error;
    } cases[] = {
        {401, R"({"error":"expired"})", "Your TORLU session expired. Sign in again."},
        {500, "{}", "TORLU session refresh is unavailable"},
        {302, "", "TORLU session refresh is unavailable"},
        {200, "not json", "TORLU returned an invalid refreshed session"},
        {200, R"({"token":"a","refresh_token":"b"})",
         "TORLU returned an invalid refreshed session"},
        {200, R"({"token":"a","refresh_token":"b","expires_in":"600"})",
         "TORLU returned an invalid refreshed session"},
        {200, std::string(5u << 20, ' ') + "{}", "TORLU returned an invalid refreshed session"},
        // Read whole, but too large a session to read back once written.
        {200, refreshed_answer(std::string(1'100'000, 'a'), kNewRefreshToken, "600"),
         "TORLU returned an invalid refreshed session"},
        {200, refreshed_answer("a", kNewRefreshToken, "0"),
         "TORLU returned incomplete refreshed credentials"},
        {200, refreshed_answer("a", kNewRefreshToken, "901"),
         "TORLU returned incomplete refreshed credentials"},
        {200, refreshed_answer("a", kNewRefreshToken, "-5"),
         "TORLU returned incomplete refreshed credentials"},
        {200, refreshed_answer("", kNewRefreshToken, "600"),
         "TORLU returned incomplete refreshed credentials"},
        {200, refreshed_answer("a", std::string(42, 'N'), "600"),
         "TORLU returned incomplete refreshed credentials"},
        {200, refreshed_answer("a", std::string(42, 'N') + "=", "600"),
         "TORLU returned incomplete refreshed credentials"},
    };
    Session session = t.fresh_session();
    // Long overdue, so every case really sends the request.
    session.expires_at = 1;
    t.save_session(session);
    const std::string before = session_bytes();
    // Every case starts from the same file only because each failure before it left the file
    // unchanged.
    for (const auto& c : cases) {
        testing::ScriptedAnswer answer;
        answer.status = c.status;
        answer.body = c.body;
        t.service.answer("/auth/refresh", answer);
        auto refreshed = refresh_session(context, false);
        ASSERT_FALSE(refreshed) << c.body.substr(0, 80);
        EXPECT_EQ(refreshed.error(), c.error) << c.status << " " << c.body.substr(0, 80);
        EXPECT_EQ(session_bytes(), before);
    }
}

TEST_F(RefreshTest, NothingIsSentWithoutAUsableSessionOrService) {
    // With no session file, it fails before any request.
    EXPECT_EQ(refresh_session(context, true).error(), "No saved cloud session");

    Session session = t.fresh_session();
    // A 44-character refresh token is reported as expired without any request; the empty-request
    // check further down covers this case too.
    session.refresh_token = std::string(44, 'r');
    t.save_session(session);
    EXPECT_EQ(refresh_session(context, true).error(), "Your TORLU session expired. Sign in again.");

    session = t.fresh_session();
    session.cloud_url = "http://192.168.0.5";
    t.save_session(session);
    EXPECT_EQ(refresh_session(context, true).error(),
              "The TORLU service must use HTTPS or a loopback development address");
    EXPECT_TRUE(t.service.requests().empty());

    // With cloud_url empty the variable's service is used, and a factory that cannot build a
    // client gives the initialization text.
    session.cloud_url = "";
    t.save_session(session);
    platform::FakeHttpClientFactory no_client;
    no_client.failing_build = true;
    platform::CloudPlatform broken{no_client, t.sealer, t.random};
    // A copy of the context with only the platform swapped.
    Context without_client = context;
    without_client.cloud = &broken;
    EXPECT_EQ(refresh_session(without_client, true).error(),
              "Could not initialize the TORLU cloud connection");

    // The service starts and stops inside the block, so its port is known and closed; pointing the
    // variable there makes the request itself fail.
    int closed_port = 0;
    {
        testing::FakeCloudService gone;
        closed_port = gone.port();
    }
    t.env.set("ORVANE_CLOUD_SYNC_URL", "http://127.0.0.1:" + std::to_string(closed_port));
    EXPECT_EQ(refresh_session(context, true).error(), "Could not refresh the TORLU session");
}

// The service the session names is used over the fixture's, and its /api/v2/ path is dropped
// because endpoints resolve at the host's root.
TEST_F(RefreshTest, TheSessionsOwnServiceIsUsedAndItsBasePathDropped) {
    testing::FakeCloudService own;
    own.answer("/auth/refresh", 200, refreshed_answer("access-2", kNewRefreshToken, "600"));
    Session session = t.fresh_session();
    session.cloud_url = own.base_url() + "/api/v2/";
    t.save_session(session);
    ASSERT_TRUE(refresh_session(context, true));
    EXPECT_EQ(own.requests_to("/auth/refresh").size(), 1u);
    EXPECT_TRUE(t.service.requests().empty());
}

TEST_F(RefreshTest, TwoRefreshesAtOnceUseTheRefreshTokenOnce) {
    Session session = t.fresh_session();
    session.expires_at = 1;
    t.save_session(session);
    testing::ScriptedAnswer slow;
    slow.body = refreshed_answer("access-2", kNewRefreshToken, "600");
    // The 300 ms delay keeps the first refresh inside the lock long enough for the other thread to
    // arrive and wait on it.
    slow.delay = std::chrono::milliseconds(300);
    t.service.answer("/auth/refresh", slow);

    std::expected<void, std::string> other_result;
    // other_result is written only by the thread and read only after join.
    std::thread other([&] { other_result = refresh_session(context, false); });
    auto mine = refresh_session(context, false);
    other.join();
    EXPECT_TRUE(mine);
    EXPECT_TRUE(other_result);
    EXPECT_EQ(t.service.requests_to("/auth/refresh").size(), 1u)
        << "the second waited for the lock, found a fresh session and skipped";
}

// A sealer whose key can be locked away while what it sealed still opens: the refresh token is
// spent by the request, so a refresh that could not seal the new pair must not send it.
struct LockedKeyRefreshTest : RefreshTest {
    // Wraps the fixture's sealer. `platform` uses it and `locked` uses `platform`, so the three
    // must stay in this declaration order.
    testing::LockableSealer lockable{t.sealer};
    platform::CloudPlatform platform{t.http, lockable, t.random};
    Context locked = with_lockable();

    // The error of a refresh, or of a call that refreshes first; what succeeded says so.
    std::string refusal(bool through_a_call) {
        // A call refreshes first when the session is due, and also after the service answers 401.
        if (through_a_call) {
            auto answer = cloud_api_request(locked, "POST", "/v1/call", std::nullopt);
            return answer ? "answered" : answer.error();
        }
        auto refreshed = refresh_session(locked, false);
        return refreshed ? "refreshed" : refreshed.error();
    }

    // A copy of the fixture's context that differs only in its platform, and so only in its
    // sealer.
    Context with_lockable() {
        Context made = t.context;
        made.cloud = &platform;
        return made;
    }
};

TEST_F(LockedKeyRefreshTest, AKeyThatCannotSealKeepsTheRefreshTokenUnsent) {
    const struct {
        const char* name;
        std::int64_t expires_in;  // from now; 0 for a session refreshed only after a 401
        bool through_a_call;
    } cases[] = {
        {"due refresh", 10, false},
        {"due before a call", 10, true},
        {"forced by a 401", 0, true},
    };
    t.service.answer("/auth/refresh", 200, refreshed_answer("access-2", kNewRefreshToken, "600"));
    // The call always answers 401, so the forced case reaches the refresh only after one call.
    t.service.answer("/v1/call", 401, R"({"error":"expired"})");
    // Sealing stays locked for all cases; saved sessions still open, so they read normally.
    lockable.sealing_locked = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = t.fresh_session();
        session.expires_at = c.expires_in == 0 ? 0 : t.clock.now_unix() + c.expires_in;
        t.save_session(session);
        const std::string before = session_bytes();
        // Every case stops with the sealer's locked text before any refresh request goes out.
        EXPECT_EQ(refusal(c.through_a_call), testing::LockableSealer::kLockedText);
        EXPECT_TRUE(t.service.requests_to("/auth/refresh").empty()) << "the token is not spent";
        EXPECT_EQ(session_bytes(), before);
    }
    EXPECT_EQ(t.service.requests_to("/v1/call").size(), 1u) << "only the 401 case got as far";

    // Unlocked, the very same session refreshes.
    lockable.sealing_locked = false;
    // Once unlocked, a forced refresh succeeds and stores the new token.
    ASSERT_TRUE(refresh_session(locked, true));
    EXPECT_EQ(t.saved_session().refresh_token, kNewRefreshToken);
}

// The keys are held before the request: a keyring locked while the answer is on its way no
// longer keeps the new pair from being sealed, so the spent token is not left in the file.
TEST_F(LockedKeyRefreshTest, AKeyLockedWhileTheAnswerIsInFlightStillSealsTheNewPair) {
    t.save_session(t.fresh_session());
    testing::ScriptedAnswer slow;
    slow.body = refreshed_answer("access-2", kNewRefreshToken, "600");
    slow.delay = std::chrono::milliseconds(300);
    t.service.answer("/auth/refresh", slow);
    // Polls every 2 ms until the service has recorded the request, then locks sealing while the
    // 300 ms answer is still pending.
    std::thread locker([&] {
        while (t.service.requests_to("/auth/refresh").empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        lockable.sealing_locked = true;
    });
    auto refreshed = refresh_session(locked, true);
    locker.join();
    // Success here shows the means to seal were taken before the request was sent.
    ASSERT_TRUE(refreshed) << refreshed.error();
    EXPECT_EQ(t.saved_session().refresh_token, kNewRefreshToken);
    EXPECT_EQ(t.saved_session().token, "access-2");
}

}  // namespace
}  // namespace torlu::cloud
