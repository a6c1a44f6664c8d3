#include <gtest/gtest.h>

#include "platform/data_dir.h"
#include "platform/fake/fake_environment.h"
#include "platform/user_folders.h"

// Git Bash and MSYS shells set HOME (and sometimes XDG variables) on Windows; where the Windows
// variables are unset, the Windows build still keeps to Windows places.
namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

FakeEnvironment posix_style_shell() {
    FakeEnvironment env;
    env.set("HOME", "C:\\Users\\José");
    env.set("XDG_DATA_HOME", "C:\\Users\\José\\.local\\share");
    env.set("XDG_CONFIG_HOME", "C:\\Users\\José\\.config");
    return env;
}

TEST(FallbackFoldersWin32, TheDataFolderFollowsLocalAppDataElseTheCurrentFolder) {
    FakeEnvironment env = posix_style_shell();
    EXPECT_EQ(app_data_dir(env), fs::path(L".\\OrvaneTorlu"));
    env.set("LOCALAPPDATA", "");  // names no folder, as when unset
    EXPECT_EQ(app_data_dir(env), fs::path(L".\\OrvaneTorlu"));
    env.set("LOCALAPPDATA", "C:\\Users\\José\\AppData\\Local");
    EXPECT_EQ(app_data_dir(env), fs::path(L"C:\\Users\\José\\AppData\\Local\\OrvaneTorlu"));
}

TEST(FallbackFoldersWin32, TheUserFoldersComeFromTheProfileAlone) {
    FakeEnvironment env = posix_style_shell();
    EXPECT_FALSE(user_folders(env));
    // An empty profile is none: not the relative "Downloads" and "Documents" of wherever the
    // program started.
    env.set("USERPROFILE", "");
    EXPECT_FALSE(user_folders(env));
    env.set("USERPROFILE", "C:\\Users\\日本 𝄞");
    const auto folders = user_folders(env);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->profile, fs::path(L"C:\\Users\\日本 𝄞"));
    EXPECT_EQ(folders->downloads, fs::path(L"C:\\Users\\日本 𝄞\\Downloads"));
    EXPECT_EQ(folders->desktop, fs::path(L"C:\\Users\\日本 𝄞\\Desktop"));
    EXPECT_EQ(folders->documents, fs::path(L"C:\\Users\\日本 𝄞\\Documents"));
}

}  // namespace
}  // namespace torlu::platform
