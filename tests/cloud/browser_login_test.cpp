/*
 * Exercises the start of a browser sign-in. begin_browser_login checks the provider name and the
 * service address, then makes a random state and verifier. It seals both into one pending-login
 * file under the credential lock, and only then asks the opener to show the provider's page,
 * returning the service origin. pending_on_disk reads that file back through the same sealing, so
 * the tests can match its state and verifier against the query the opener received. The cases
 * cover the address shape, replacement by a newer sign-in, refusals that leave nothing, a failing
 * opener and a held lock.
 */
#include "cloud/sign_in/browser_login.h"

#include <gtest/gtest.h>

#include "cloud/tokens.h"
#include "platform/fake/fake_random_source.h"
#include "sign_in_fixture.h"

namespace torlu::cloud {
namespace {

using BrowserLoginTest = SignInTest;

// Undoes the save in reverse order: read the protected file, unseal it, then deserialize. EXPECT
// is used instead of ASSERT because gtest's ASSERT macros only work in functions returning void.
PendingLogin pending_on_disk(const Context& context) {
    auto sealed = read_protected_file(pending_login_path(context));
    EXPECT_TRUE(sealed && *sealed);
    auto plain = dpapi_unprotect(context, **sealed);
    EXPECT_TRUE(plain);
    auto pending = deserialize_pending_login(*plain);
    EXPECT_TRUE(pending);
    return *pending;
}

// Pins code_challenge_for to one fixed verifier and its known challenge, so any change in its
// output fails here first.
TEST(CodeChallenge, MatchesTheProofKeyStandardsExample) {
    EXPECT_EQ(code_challenge_for("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST_F(BrowserLoginTest, OpensTheProvidersPageWithAFreshSealedRequest) {
    auto origin = begin_browser_login(context, "google");
    ASSERT_TRUE(origin) << origin.error();
    EXPECT_EQ(*origin, t.service.base_url());
    EXPECT_TRUE(t.service.requests().empty()) << "only the browser talks to the service";

    const PendingLogin pending = pending_on_disk(context);
    EXPECT_TRUE(is_opaque_token(pending.state));
    EXPECT_TRUE(is_opaque_token(pending.verifier));
    EXPECT_NE(pending.state, pending.verifier);
    // The expiry is ten minutes after the fake clock's time; with the clock at 1000, expires_at
    // must be 1600.
    EXPECT_EQ(pending.expires_at, t.clock.now_unix() + 600);

    ASSERT_EQ(t.opener.opened.size(), 1u);
    // The page gets the state unchanged but only the challenge derived from the verifier, so the
    // verifier itself stays in the sealed file.
    EXPECT_EQ(t.opener.opened[0],
              t.service.base_url() + "/auth/google?source=desktop&handoff=portal&state=" +
                  pending.state + "&code_challenge=" + code_challenge_for(pending.verifier));

    // A second start overwrites the single pending file, so the file and the second opened page
    // now both carry the new pair.
    ASSERT_TRUE(begin_browser_login(context, "github"));
    const PendingLogin second = pending_on_disk(context);
    EXPECT_NE(second.state, pending.state) << "a newer sign-in replaces the pending one";
    EXPECT_NE(second.verifier, pending.verifier);
    EXPECT_EQ(opened_state(), second.state);
    EXPECT_TRUE(t.opener.opened[1].starts_with(t.service.base_url() + "/auth/github?"));
}

// The second case shows a path on the base being dropped and https's default port 443 being
// omitted from both the page and the returned origin.
TEST_F(BrowserLoginTest, TheAddressKeepsOnlyTheBasesSchemeHostAndPort) {
    const struct {
        const char* base;
        const char* page;
        const char* origin;
    } cases[] = {
        {"https://sync.example.com:8443/api/", "https://sync.example.com:8443/auth/google?",
         "https://sync.example.com:8443"},
        {"https://sync.example.com:443/x", "https://sync.example.com/auth/google?",
         "https://sync.example.com"},
        {"http://127.0.0.1:8787", "http://127.0.0.1:8787/auth/google?", "http://127.0.0.1:8787"},
    };
    for (const auto& c : cases) {
        t.env.set("ORVANE_CLOUD_SYNC_URL", c.base);
        EXPECT_EQ(begin_browser_login(context, "google"), c.origin) << c.base;
        EXPECT_TRUE(t.opener.opened.back().starts_with(c.page)) << t.opener.opened.back();
        std::vector<std::string> keys;
        for (const auto& [key, value] : opened_query()) {
            keys.push_back(key);
        }
        // Whatever the base, the query keys appear in exactly this order.
        EXPECT_EQ(keys, (std::vector<std::string>{"source", "handoff", "state", "code_challenge"}));
    }
}

TEST_F(BrowserLoginTest, RefusalsLeaveNothingBehind) {
    // Provider names must match exactly: a different letter case, surrounding spaces, an empty
    // name or an unlisted provider are all refused.
    for (const char* provider : {"GitHub", "google ", " github", "", "gitlab"}) {
        EXPECT_EQ(begin_browser_login(context, provider).error(), "Unknown sign-in provider")
            << provider;
    }
    t.env.set("ORVANE_CLOUD_SYNC_URL", "http://example.com");
    EXPECT_EQ(begin_browser_login(context, "google").error(),
              "The TORLU service must use HTTPS or a loopback development address");
    t.env.set("ORVANE_CLOUD_SYNC_URL", t.service.base_url());

    platform::FakeRandomSource broken;
    broken.failing = true;
    // Builds a platform whose random source fails, to reach the challenge-creation error.
    platform::CloudPlatform without_random{t.http, t.sealer, broken};
    Context failing = context;
    failing.cloud = &without_random;
    EXPECT_EQ(begin_browser_login(failing, "google").error(),
              "Could not create a secure pairing challenge");

    // None of the refusals wrote a pending file or opened a page, so every check runs before
    // anything is saved.
    EXPECT_FALSE(exists(pending_path()));
    EXPECT_TRUE(t.opener.opened.empty());
}

// The request is saved before the opener runs, so a failing opener still leaves it on disk,
// holding the same state as the page it tried to open.
TEST_F(BrowserLoginTest, AFailedOpenerKeepsTheNewRequest) {
    t.opener.fail_with = "xdg-open failed with exit status 3";
    EXPECT_EQ(begin_browser_login(context, "github").error(),
              "Could not open your default browser");
    EXPECT_EQ(opened_state(), pending_on_disk(context).state);
}

TEST_F(BrowserLoginTest, ABusyLockLeavesTheEarlierRequestUntouched) {
    ASSERT_TRUE(begin_browser_login(context, "github"));
    const std::string earlier = bytes(pending_path());
    {
        auto held = lock_cloud_credentials(context);
        ASSERT_TRUE(held);
        EXPECT_EQ(begin_browser_login(context, "github").error(), kCredentialsBusy);
    }
    EXPECT_EQ(bytes(pending_path()), earlier);
    EXPECT_EQ(t.opener.opened.size(), 1u) << "the browser opens only after the request is saved";
}

}  // namespace
}  // namespace torlu::cloud
