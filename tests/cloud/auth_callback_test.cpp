/*
 * Exercises the end of the browser sign-in, where accept_auth_callback takes the custom-scheme
 * link that the service sends back. begin_browser_login seals a pending request holding a state, a
 * proof-key verifier and an expiry, then opens the browser with the state and the verifier's
 * challenge. The callback must match that state before the code and verifier are exchanged at
 * /auth/token, after which the pending request is deleted. Malformed, mismatched or expired links
 * must send no request and leave the pending file byte for byte as it was. The SignInTest helpers
 * read the opened URL and script the token reply.
 */
#include <gtest/gtest.h>

#include "cloud/sign_in/browser_login.h"
#include "cloud/sign_in/sign_in_completion.h"
#include "platform/base64.h"
#include "records/json.h"
#include "sign_in_fixture.h"

namespace torlu::cloud {
namespace {

// The code is 43 characters long. The cases below show that one character fewer or more, or a
// trailing = or +, is refused.
const std::string kCode = "SplxlOBeZQQYbYS6WxSbIA" + std::string(21, 'x');

// The verifier and challenge of the proof-key standard's own example (RFC 7636, appendix B).
constexpr std::string_view kExampleVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
// Under the proof-key S256 method, the challenge is the unpadded base64url SHA-256 of the
// verifier.
constexpr std::string_view kExampleChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";

// Random bytes as scripted, one request at a time; past the script, a fixed filler.
class ScriptedRandom final : public platform::RandomSource {
  public:
    explicit ScriptedRandom(std::vector<std::string> script) : script_(std::move(script)) {}
    // Each call takes the next scripted string and pads it with 0x5A to the requested size, and it
    // never fails. Once the script is used up, every byte is 0x5A.
    std::expected<void, std::string> fill(std::span<unsigned char> out) override {
        const std::string next = served_ < script_.size() ? script_[served_++] : std::string();
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = i < next.size() ? static_cast<unsigned char>(next[i]) : 0x5A;
        }
        return {};
    }

  private:
    std::vector<std::string> script_;
    std::size_t served_ = 0;
};

struct AuthCallbackTest : SignInTest {
    std::string callback(const std::string& state, const std::string& code = kCode) const {
        return "orvane-torlu://auth/callback?code=" + code + "&state=" + state;
    }
    // A pending request written as the browser sign-in writes it, with chosen contents.
    void put_pending(const std::string& json) {
        // Holds the credential lock while writing. A failed ASSERT here returns from this helper
        // only, not from the test.
        auto lock = lock_cloud_credentials(context);
        ASSERT_TRUE(lock);
        ASSERT_TRUE(write_sealed_file(context, pending_path(), json));
    }
};

// The whole browser sign-in: the state and the code come back in the link, and the verifier
// whose challenge the browser was given goes to the service. The random source draws the state,
// then the standard's example verifier.
TEST_F(AuthCallbackTest, TheBrowserSignInEndsWithTheLinkFromTheService) {
    // The first draw gives a state of 32 bytes of 0x07. The second gives the 32 bytes behind the
    // example verifier, which encode back to its 43 characters.
    ScriptedRandom random({std::string(32, '\x07'), *platform::base64url_decode(kExampleVerifier)});
    platform::CloudPlatform scripted{t.http, t.sealer, random};
    Context signing_in = context;
    // A copy of the context that uses the scripted random source; the rest of the test keeps the
    // plain one.
    signing_in.cloud = &scripted;
    ASSERT_TRUE(begin_browser_login(signing_in, "google"));
    std::string challenge;
    for (const auto& [key, value] : opened_query()) {
        if (key == "code_challenge") {
            challenge = value;
        }
    }
    // Matching the published pair shows that the challenge is derived from the drawn verifier.
    EXPECT_EQ(challenge, kExampleChallenge);
    answer_token(200, token_answer());

    auto signed_in = accept_auth_callback(signing_in, callback(opened_state()));
    ASSERT_TRUE(signed_in) << signed_in.error();
    EXPECT_EQ(signed_in->syncMode, "pro_cloud");
    const auto requests = t.service.requests_to("/auth/token");
    ASSERT_EQ(requests.size(), 1u);
    // OrderedJson keeps the keys in the order they arrive, so this pins the request body's key
    // order as well as its set of keys.
    const auto body = OrderedJson::parse(requests[0].body);
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"client_version", "code", "code_verifier",
                                              "device_id", "device_name", "os_version"}));
    EXPECT_EQ(body["code"], kCode);
    EXPECT_EQ(body["code_verifier"], kExampleVerifier);
    EXPECT_FALSE(exists(pending_path()));

    // Success deleted the pending request, so the same link now has nothing to complete.
    EXPECT_EQ(accept_auth_callback(context, callback(opened_state())).error(),
              "Start sign-in from TORLU Desktop first")
        << "a link works once";
}

TEST_F(AuthCallbackTest, LinksOfTheWrongFormChangeNothing) {
    ASSERT_TRUE(begin_browser_login(context, "github"));
    const std::string state = opened_state();
    // A snapshot of the sealed pending request; every rejected link below must leave it unchanged.
    const std::string pending = bytes(pending_path());
    const std::string q = "?code=" + kCode + "&state=" + state;
    const std::string invalid = "Invalid TORLU desktop callback";
    const std::string needs_new = "This callback needs a new TORLU desktop sign-in";
    const std::string elsewhere = "This sign-in is expired or was started on a different device";
    // invalid covers links of the wrong shape: no authority, any host other than lower-case auth,
    // any path other than /callback, a port, user info, any fragment, another scheme, or a
    // repeated key. needs_new covers well-shaped links that lack the code or state, or hold one of
    // the wrong length or with = or +. Only the last link, well formed with a 43-character state
    // that is not pending, is rejected as coming from elsewhere.
    const struct {
        std::string link;
        std::string error;
    } cases[] = {
        {"not a link", invalid},
        {"orvane-torlu:auth/callback" + q, invalid},
        {"orvane-torlu:///callback" + q, invalid},
        {"orvane-torlu://AUTH/callback" + q, invalid},
        {"orvane-torlu://other/callback" + q, invalid},
        {"orvane-torlu://auth/callback/" + q, invalid},
        {"orvane-torlu://auth/callback/x" + q, invalid},
        {"orvane-torlu://auth/Callback" + q, invalid},
        {"orvane-torlu://auth:8080/callback" + q, invalid},
        {"orvane-torlu://me@auth/callback" + q, invalid},
        {"orvane-torlu://me:pw@auth/callback" + q, invalid},
        {"orvane-torlu://auth/callback" + q + "#", invalid},
        {"orvane-torlu://auth/callback" + q + "#x", invalid},
        {"other-scheme://auth/callback" + q, invalid},
        {"orvane-torlu://auth/callback" + q + "&state=" + state, invalid},
        {"orvane-torlu://auth/callback" + q + "&code=" + kCode, invalid},
        {"orvane-torlu://", invalid},
        {"orvane-torlu://auth/callback", needs_new},
        {"orvane-torlu://auth/callback?state=" + state, needs_new},
        {"orvane-torlu://auth/callback?code=" + kCode, needs_new},
        {callback(state, kCode.substr(1)), needs_new},
        {callback(state, kCode + "x"), needs_new},
        {callback(state, kCode.substr(1) + "="), needs_new},
        {callback(state, kCode.substr(1) + "+"), needs_new},
        {callback(state.substr(1)), needs_new},
        {callback(std::string(43, 'S')), elsewhere},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(accept_auth_callback(context, c.link).error(), c.error) << c.link;
    }
    // None of the rejected links reached the service.
    EXPECT_TRUE(t.service.requests().empty());
    EXPECT_EQ(bytes(pending_path()), pending);
}

TEST_F(AuthCallbackTest, WhatTheLinkMayVaryIn) {
    // Set once before the loop; both sign-ins in the loop succeed.
    answer_token(200, token_answer());
    // A code letter sent percent-encoded counts as that letter; the scheme's letter case and
    // extra keys do not matter.
    const std::string q_code = "Q" + kCode.substr(1);
    for (const std::string& link_form :
         {std::string("orvane-torlu://auth/callback?code=%51") + kCode.substr(1) + "&state=",
          std::string("ORVANE-TORLU://auth/callback?extra=1&code=") + q_code + "&state="}) {
        // Each pass needs a new pending request, because a success deletes it.
        ASSERT_TRUE(begin_browser_login(context, "github"));
        auto signed_in = accept_auth_callback(context, link_form + opened_state());
        ASSERT_TRUE(signed_in) << link_form << ": " << signed_in.error();
        EXPECT_EQ(OrderedJson::parse(t.service.requests().back().body)["code"], q_code);
    }
}

TEST_F(AuthCallbackTest, ThePendingRequestMustBeThereValidAndUnexpired) {
    const std::string state(43, 's');
    // Nothing is pending yet, so even a well-formed link is refused.
    EXPECT_EQ(accept_auth_callback(context, callback(state)).error(),
              "Start sign-in from TORLU Desktop first");

    const std::int64_t now = t.clock.now_unix();
    // A request without expires_at, or one that is not JSON, is invalid. One that expires exactly
    // now counts as expired, so the expiry must lie after now.
    const struct {
        std::string pending;
        std::string error;
    } cases[] = {
        {R"({"state":")" + state + R"(","verifier":"v"})",
         "The saved TORLU cloud credential is invalid"},
        {"not json", "The saved TORLU cloud credential is invalid"},
        {R"({"state":")" + state + R"(","verifier":"v","expires_at":)" + std::to_string(now) + "}",
         "This sign-in is expired or was started on a different device"},
    };
    for (const auto& c : cases) {
        put_pending(c.pending);
        EXPECT_EQ(accept_auth_callback(context, callback(state)).error(), c.error) << c.pending;
    }
    // Raw bytes are written without sealing, so opening the pending file fails with kUnsealFailed.
    ASSERT_TRUE(write_protected_file(pending_path(), "not sealed"));
    EXPECT_EQ(accept_auth_callback(context, callback(state)).error(), kUnsealFailed);
    EXPECT_TRUE(t.service.requests().empty());

    // An expiry of now + 1 passes, the edge opposite the expired case above.
    put_pending(R"({"state":")" + state + R"(","verifier":")" + std::string(43, 'v') +
                R"(","expires_at":)" + std::to_string(now + 1) + "}");
    answer_token(200, token_answer());
    EXPECT_TRUE(accept_auth_callback(context, callback(state))) << "one second left is enough";
}

TEST_F(AuthCallbackTest, ANewerSignInReplacesTheOlderOne) {
    ASSERT_TRUE(begin_browser_login(context, "github"));
    const std::string older = opened_state();
    // The second sign-in overwrites the pending request, so the older state no longer matches and
    // only the newest link completes.
    ASSERT_TRUE(begin_browser_login(context, "google"));
    answer_token(200, token_answer());
    EXPECT_EQ(accept_auth_callback(context, callback(older)).error(),
              "This sign-in is expired or was started on a different device");
    EXPECT_TRUE(accept_auth_callback(context, callback(opened_state())));
}

}  // namespace
}  // namespace torlu::cloud
