/*
 * Tests user_folders over a fake environment. With no absolute HOME it answers nothing; otherwise
 * HOME is the profile, with Downloads, Desktop and Documents under it. A user-dirs.dirs file
 * renames single folders, and a non-empty USERPROFILE is preferred to HOME. The steps share one
 * environment and one folder, so each check sees every setting made before it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/fake/fake_environment.h"
#include "platform/user_folders.h"
#include "support/temp_dir.h"

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

TEST(UserFolders, ProfileFirstThenHomeWithTheXdgNames) {
    testing::TempDir dir;
    FakeEnvironment env;
    // An unset HOME and a relative HOME both give no folders.
    EXPECT_FALSE(user_folders(env));
    env.set("HOME", "relative/home");
    EXPECT_FALSE(user_folders(env));

    const fs::path home = dir / "home";
    env.set("HOME", home.string());
    auto folders = user_folders(env);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->profile, home);
    EXPECT_EQ(folders->downloads, home / "Downloads");
    EXPECT_EQ(folders->desktop, home / "Desktop");
    EXPECT_EQ(folders->documents, home / "Documents");

    fs::create_directories(home / ".config");
    // The file names only the desktop and documents, so downloads keeps its default; $HOME in a
    // value stands for the home folder.
    std::ofstream(home / ".config" / "user-dirs.dirs")
        << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    folders = user_folders(env);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->downloads, home / "Downloads");
    EXPECT_EQ(folders->desktop, home / "Schreibtisch");
    EXPECT_EQ(folders->documents, home / "Dokumente");

    // XDG_CONFIG_HOME, when absolute, is where the file lives.
    fs::create_directories(dir / "config");
    std::ofstream(dir / "config" / "user-dirs.dirs")
        << "XDG_DOWNLOAD_DIR=\"$HOME/Telechargements\"\n";
    // From here the file under home/.config is no longer read, so the desktop goes back to
    // Desktop.
    env.set("XDG_CONFIG_HOME", (dir / "config").string());
    folders = user_folders(env);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->downloads, home / "Telechargements");
    EXPECT_EQ(folders->desktop, home / "Desktop");

    // An empty profile is none: the home folder's folders stay.
    env.set("USERPROFILE", "");
    folders = user_folders(env);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->profile, home);
    EXPECT_EQ(folders->downloads, home / "Telechargements");

    // A non-empty USERPROFILE becomes the profile, and the folders follow it.
    env.set("USERPROFILE", "/profiles/ana");
    folders = user_folders(env);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->profile, fs::path("/profiles/ana"));
    EXPECT_EQ(folders->desktop, fs::path("/profiles/ana/Desktop"));
}

}  // namespace
}  // namespace torlu::platform
