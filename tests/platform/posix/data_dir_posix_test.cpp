/*
 * Tests app_data_dir against a FakeEnvironment that gains variables one at a time. With none set,
 * the path is the relative "./OrvaneTorlu". HOME gives ~/.local/share, and only an absolute
 * XDG_DATA_HOME overrides that. A non-empty LOCALAPPDATA wins over both.
 */
#include <gtest/gtest.h>

#include "platform/data_dir.h"
#include "platform/fake/fake_environment.h"

namespace torlu::platform {
namespace {

TEST(DataDir, FollowsLocalAppDataThenXdgThenHome) {
    FakeEnvironment env;
    EXPECT_EQ(app_data_dir(env), std::filesystem::path("./OrvaneTorlu"));
    env.set("HOME", "/home/u");
    EXPECT_EQ(app_data_dir(env), std::filesystem::path("/home/u/.local/share/OrvaneTorlu"));
    env.set("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(app_data_dir(env), std::filesystem::path("/home/u/.local/share/OrvaneTorlu"));
    env.set("XDG_DATA_HOME", "/xdg");
    EXPECT_EQ(app_data_dir(env), std::filesystem::path("/xdg/OrvaneTorlu"));
    env.set("LOCALAPPDATA", "");  // names no folder, as when unset
    EXPECT_EQ(app_data_dir(env), std::filesystem::path("/xdg/OrvaneTorlu"));
    env.set("LOCALAPPDATA", "C:/Users/u/AppData/Local");
    EXPECT_EQ(app_data_dir(env), std::filesystem::path("C:/Users/u/AppData/Local/OrvaneTorlu"));
}

}  // namespace
}  // namespace torlu::platform
