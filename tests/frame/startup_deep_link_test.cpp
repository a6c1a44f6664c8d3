#include "frame/startup/startup_deep_link.h"

#include <gtest/gtest.h>

namespace torlu {
namespace {

TEST(StartupDeepLink, PrefixIsExactAfterTrimmingQuotes) {
    struct Case {
        const char* argument;
        bool deep_link;
    };
    const Case cases[] = {
        {"orvane-torlu://auth/callback?code=a&state=b", true},
        {"\"orvane-torlu://auth/callback\"", true},
        {"\"\"orvane-torlu://x\"", true},
        {"orvane-torlu://", true},
        {"orvane-torlu:/", false},  // one byte short of the prefix
        {"ORVANE-TORLU://auth/callback", false},
        {" orvane-torlu://auth/callback", false},
        {"'orvane-torlu://auth/callback'", false},
        {"x-orvane-torlu://", false},
        {"\"\"", false},
        {"", false},
        {"/usr/bin/torlu", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_deep_link_argument(c.argument), c.deep_link) << c.argument;
    }
}

TEST(StartupDeepLink, AnyArgumentOfTheListCounts) {
    EXPECT_FALSE(has_deep_link_argument({}));
    EXPECT_FALSE(has_deep_link_argument({"/usr/bin/torlu", "--flag"}));
    EXPECT_TRUE(
        has_deep_link_argument({"/usr/bin/torlu", "--flag", "orvane-torlu://auth/callback"}));
}

}  // namespace
}  // namespace torlu
