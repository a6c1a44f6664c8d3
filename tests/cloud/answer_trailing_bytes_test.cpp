/*
 * Checks that the sign-in, refresh and authenticated-call paths accept a JSON answer followed by
 * extra bytes only when the case says so. A refused answer must leave the saved state as it was.
 * Each test runs once for every case of trailing_bytes_cases.
 */
#include <gtest/gtest.h>

#include "cloud/assistants/personal_token.h"
#include "cloud/session_refresh.h"
#include "cloud/sign_in/browser_login.h"
#include "cloud/sign_in/sign_in_completion.h"
#include "sign_in_fixture.h"
#include "support/trailing_bytes.h"

namespace torlu::cloud {
namespace {

using testing::kNewRefreshToken;

// The service's answers, sent by a peer on loopback with bytes after the JSON value: blanks are
// taken; after anything else, a NUL included, the answer is as broken as any unreadable one.
class AnswerTrailingBytes : public SignInTest,
                            public ::testing::WithParamInterface<testing::TrailingBytes> {
  protected:
    const testing::TrailingBytes& trailing = GetParam();
};

TEST_P(AnswerTrailingBytes, ATokenAnswerSignsInOnlyWhenBlanksAloneFollowIt) {
    ASSERT_TRUE(begin_browser_login(context, "github"));
    const UserSettings before = settings();
    // The pending sign-in file is kept to show that a refused answer does not use it up.
    const std::string pending = bytes(pending_path());
    answer_token(200, token_answer() + trailing.bytes);

    auto signed_in = submit_pairing_code(context, "AB2CD3");
    // Exactly one token request is made whatever the ending, so a refused answer is not retried.
    ASSERT_EQ(t.service.requests_to("/auth/token").size(), 1u);
    if (trailing.accepted) {
        ASSERT_TRUE(signed_in) << signed_in.error();
        EXPECT_EQ(signed_in->syncMode, "pro_cloud");
        EXPECT_EQ(t.saved_session().token, "access-1");
        return;
    }
    // A refused token answer changes nothing: settings, session, pending file and backup key all
    // stay as before.
    EXPECT_EQ(signed_in, std::unexpected(std::string("TORLU returned an invalid session")));
    EXPECT_EQ(settings(), before);
    EXPECT_FALSE(exists(session_path()));
    EXPECT_EQ(bytes(pending_path()), pending);
    EXPECT_FALSE(exists(backup_key_path(context, "tenant-1")));
}

TEST_P(AnswerTrailingBytes, ARefreshAnswerRenewsOnlyWhenBlanksAloneFollowIt) {
    Session session = t.fresh_session();
    // An expiry of 1 makes the saved session due for renewal, as the single request to
    // /auth/refresh confirms.
    session.expires_at = 1;
    t.save_session(session);
    const std::string before = bytes(session_path());
    t.service.answer("/auth/refresh", 200,
                     R"({"token":"access-2","refresh_token":")" + kNewRefreshToken +
                         R"(","expires_in":600})" + trailing.bytes);

    auto refreshed = refresh_session(context, false);
    ASSERT_EQ(t.service.requests_to("/auth/refresh").size(), 1u);
    if (trailing.accepted) {
        ASSERT_TRUE(refreshed) << refreshed.error();
        EXPECT_EQ(t.saved_session().token, "access-2");
        return;
    }
    EXPECT_EQ(refreshed,
              std::unexpected(std::string("TORLU returned an invalid refreshed session")));
    // The saved session file is byte for byte the one written before the refresh.
    EXPECT_EQ(bytes(session_path()), before);
}

TEST_P(AnswerTrailingBytes, AnAuthenticatedCallsAnswerIsReadOnlyWhenBlanksAloneFollowIt) {
    t.save_session(t.fresh_session());
    t.service.answer("/v1/tokens", 200, R"({"token":"ot_pat_1"})" + trailing.bytes);

    auto issued = issue_personal_mcp_token(context, "Laptop");
    ASSERT_EQ(t.service.requests_to("/v1/tokens").size(), 1u);
    // Only the accepted case yields the token; otherwise the call's generic answer error comes
    // back.
    EXPECT_EQ(issued, trailing.accepted
                          ? decltype(issued)("ot_pat_1")
                          : std::unexpected(std::string("Invalid response from TORLU")));
}

// TrailingBytesName gives each case its name in the test output.
INSTANTIATE_TEST_SUITE_P(EachEnding, AnswerTrailingBytes,
                         ::testing::ValuesIn(testing::trailing_bytes_cases()),
                         testing::TrailingBytesName());

}  // namespace
}  // namespace torlu::cloud
