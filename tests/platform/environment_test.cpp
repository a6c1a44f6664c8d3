/*
 * Checks that the system environment returns values only when they are valid UTF-8, and that a
 * missing computer name is filled from the host name. It also checks the order in which
 * app_data_dir picks its base: LOCALAPPDATA, then an absolute XDG_DATA_HOME, then HOME's
 * .local/share, and otherwise the current folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/data_dir.h"
#include "platform/fake/fake_environment.h"
#include "platform/posix/system_environment.h"

namespace torlu::platform {
namespace {

TEST(SystemEnvironment, TextThatIsNotUtf8ReadsAsUnset) {
    ::setenv("TORLU_TEST_VALID", "h\xC3\xA9", 1);
    ::setenv("TORLU_TEST_INVALID", "h\xE9", 1);
    SystemEnvironment env;
    EXPECT_EQ(env.get("TORLU_TEST_VALID"), "h\xC3\xA9");
    // The lone byte 0xE9 is not valid UTF-8, so the value reads as nullopt, just like the variable
    // that was never set.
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
    // COMPUTERNAME is unset here, yet it still has a value, taken from the host name.
    EXPECT_TRUE(env.get("COMPUTERNAME").has_value());
    ::setenv("COMPUTERNAME", "", 1);
    // Once COMPUTERNAME is set, even to empty text, the set value is returned and the host name is
    // not used.
    EXPECT_EQ(env.get("COMPUTERNAME"), "");
}

TEST(DataDir, FollowsLocalAppDataThenXdgThenHome) {
    FakeEnvironment env;
    // With nothing set, the folder is made relative to the current directory.
    EXPECT_EQ(app_data_dir(env), std::filesystem::path("./OrvaneTorlu"));
    env.set("HOME", "/home/u");
    EXPECT_EQ(app_data_dir(env), std::filesystem::path("/home/u/.local/share/OrvaneTorlu"));
    // A relative XDG_DATA_HOME is ignored, so the HOME-based path stays.
    env.set("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(app_data_dir(env), std::filesystem::path("/home/u/.local/share/OrvaneTorlu"));
    env.set("XDG_DATA_HOME", "/xdg");
    EXPECT_EQ(app_data_dir(env), std::filesystem::path("/xdg/OrvaneTorlu"));
    // LOCALAPPDATA wins even while an absolute XDG_DATA_HOME is set.
    env.set("LOCALAPPDATA", "C:/Users/u/AppData/Local");
    EXPECT_EQ(app_data_dir(env), std::filesystem::path("C:/Users/u/AppData/Local/OrvaneTorlu"));
}

}  // namespace
}  // namespace torlu::platform
