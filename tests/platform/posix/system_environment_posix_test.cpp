#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/system_environment.h"

namespace torlu::platform {
namespace {

TEST(SystemEnvironment, TextThatIsNotUtf8ReadsAsUnset) {
    ::setenv("TORLU_TEST_VALID", "h\xC3\xA9", 1);
    ::setenv("TORLU_TEST_INVALID", "h\xE9", 1);
    SystemEnvironment env;
    EXPECT_EQ(env.get("TORLU_TEST_VALID"), "h\xC3\xA9");
    EXPECT_EQ(env.get("TORLU_TEST_INVALID"), std::nullopt);
    EXPECT_EQ(env.get("TORLU_TEST_NEVER_SET"), std::nullopt);
}

// The profile folder is not made up from HOME here: the user folders read HOME with the
// desktop's own folder names instead.
TEST(SystemEnvironment, TheComputerNameFallsBackToTheHostName) {
    ::unsetenv("USERPROFILE");
    ::unsetenv("COMPUTERNAME");
    ::setenv("HOME", "/home/someone", 1);
    SystemEnvironment env;
    EXPECT_EQ(env.get("USERPROFILE"), std::nullopt);
    EXPECT_TRUE(env.get("COMPUTERNAME").has_value());
    ::setenv("COMPUTERNAME", "", 1);
    EXPECT_EQ(env.get("COMPUTERNAME"), "");
}

}  // namespace
}  // namespace torlu::platform
