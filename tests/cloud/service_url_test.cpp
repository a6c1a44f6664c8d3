/*
 * Tests checking and resolving the cloud service address. validate_service_url trims, parses and
 * normalizes a text, then returns its href or one of two fixed texts: kInvalidServiceUrl for text
 * that does not parse, kServiceNeedsHttps for a parsed address it does not allow. cloud_base_url
 * reads the sync URL variable, session_base_url prefers an address stored with a session, and
 * resolve_endpoint puts a path at the host's root. Loopback detection and a clamped clock reading
 * are checked as well.
 */
#include "cloud/service_url.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_environment.h"

namespace torlu::cloud {
namespace {

// Plain http passes only for a loopback host after normalizing: case, the short IPv4 form 127.1,
// and the expanded IPv6 form. User info, or a query or fragment even when empty, gets the HTTPS
// text, as does any other scheme.
TEST(ServiceUrl, AcceptsHttpsAndLoopbackHttpAndRefusesTheRest) {
    const std::string https(kServiceNeedsHttps);
    const std::string invalid(kInvalidServiceUrl);
    const struct {
        const char* text;
        const char* result;  // the href when accepted, else the error text
    } cases[] = {
        {"https://cloud.example.com", "https://cloud.example.com/"},
        {"https://cloud.example.com:8443/api/v2", "https://cloud.example.com:8443/api/v2"},
        {"  https://cloud.example.com/ \n", "https://cloud.example.com/"},
        {"http://localhost", "http://localhost/"},
        {"http://LOCALHOST:3000", "http://localhost:3000/"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
        {"http://127.1/", "http://127.0.0.1/"},
        {"http://[::1]", "http://[::1]/"},
        {"http://[0:0:0:0:0:0:0:1]:9", "http://[::1]:9/"},
        {"http://192.168.1.10", https.c_str()},
        {"http://127.0.0.2", https.c_str()},
        {"http://localhost.example", https.c_str()},
        {"http://[::2]", https.c_str()},
        {"ftp://cloud.example.com", https.c_str()},
        {"file:///tmp/x", https.c_str()},
        {"orvane-torlu://auth", https.c_str()},
        {"https://user@cloud.example.com", https.c_str()},
        {"https://:pw@cloud.example.com", https.c_str()},
        {"https://cloud.example.com/?x=1", https.c_str()},
        {"https://cloud.example.com?", https.c_str()},
        {"https://cloud.example.com#top", https.c_str()},
        {"https://cloud.example.com/#", https.c_str()},
        {"", invalid.c_str()},
        {"cloud.example.com", invalid.c_str()},
        {"https://", invalid.c_str()},
        {"https://exa mple.com", invalid.c_str()},
        {"http://[::1", invalid.c_str()},
    };
    for (const auto& c : cases) {
        auto url = validate_service_url(c.text);
        // Maps both outcomes to one string so a single table column holds either the href or the
        // error.
        const std::string got = url ? url->href() : url.error();
        EXPECT_EQ(got, c.result) << "`" << c.text << "`";
    }
}

// An unset variable gives a built-in https address with the root path.
TEST(ServiceUrl, BaseFollowsTheVariableExactlyAndFallsBackOnlyWhenUnset) {
    platform::FakeEnvironment env;
    auto fallback = cloud_base_url(env);
    ASSERT_TRUE(fallback) << fallback.error();
    EXPECT_EQ(fallback->scheme, "https");
    EXPECT_EQ(fallback->pathname(), "/");

    env.set("ORVANE_CLOUD_SYNC_URL", "");
    // A variable that is set but empty is validated like any other text and fails; it does not
    // fall back.
    EXPECT_EQ(cloud_base_url(env).error(), kInvalidServiceUrl);

    env.set("ORVANE_CLOUD_SYNC_URL", "http://10.0.0.1");
    EXPECT_EQ(cloud_base_url(env).error(), kServiceNeedsHttps);

    env.set("ORVANE_CLOUD_SYNC_URL", "http://localhost:4000/base/");
    // The base path and its trailing slash are kept as given.
    EXPECT_EQ(cloud_base_url(env)->href(), "http://localhost:4000/base/");
}

TEST(ServiceUrl, SessionKeepsItsOwnServiceWhenItNamesOne) {
    platform::FakeEnvironment env;
    env.set("ORVANE_CLOUD_SYNC_URL", "https://new.example");
    // A non-empty stored address wins over the variable, and an empty one falls back to it. A
    // stored address that is refused gives its error; the variable's address is not used in its
    // place.
    EXPECT_EQ(session_base_url(env, "https://old.example/")->host, "old.example");
    EXPECT_EQ(session_base_url(env, "")->host, "new.example");
    EXPECT_EQ(session_base_url(env, "http://old.example").error(), kServiceNeedsHttps);
}

// A path with a leading slash replaces the base's whole path: "/api/v1" plus "/v1/ask" gives
// "/v1/ask", not "/api/v1/v1/ask".
TEST(ServiceUrl, EndpointsResolveAtTheRootOfTheHost) {
    const struct {
        const char* base;
        const char* path;
        const char* href;
    } cases[] = {
        {"https://cloud.example/api/", "/auth/refresh", "https://cloud.example/auth/refresh"},
        {"https://cloud.example/api/v1", "/v1/ask", "https://cloud.example/v1/ask"},
        {"http://127.0.0.1:4000", "/auth/token", "http://127.0.0.1:4000/auth/token"},
        {"http://[::1]:9/deep/path/", "/v1/tokens", "http://[::1]:9/v1/tokens"},
    };
    for (const auto& c : cases) {
        auto base = validate_service_url(c.base);
        ASSERT_TRUE(base) << c.base;
        auto endpoint = resolve_endpoint(*base, c.path);
        ASSERT_TRUE(endpoint) << c.base << " + " << c.path;
        EXPECT_EQ(endpoint->href(), c.href);
    }
}

TEST(ServiceUrl, LoopbackNamesAreTheThreeAfterParsing) {
    for (const char* text : {"http://localhost", "http://127.0.0.1", "http://[::1]",
                             "https://LocalHost:1/", "http://0x7f.0.0.1"}) {
        EXPECT_TRUE(is_loopback(*parse_url(text))) << text;
    }
    for (const char* text :
         {"http://127.0.0.2", "http://localhost.", "http://[::ffff:127.0.0.1]"}) {
        EXPECT_FALSE(is_loopback(*parse_url(text))) << text;
    }
}

TEST(ServiceUrl, UnixNowComesFromTheClock) {
    platform::FakeClock clock(1'234);
    EXPECT_EQ(unix_now(clock), 1'234);
    clock.set(-5);
    // A clock before the epoch is clamped to 0, not returned negative.
    EXPECT_EQ(unix_now(clock), 0);
}

}  // namespace
}  // namespace torlu::cloud
