#include "platform/posix/xdg_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace torlu::platform {
namespace {

using testing::TempDir;

// A stand-in for xdg-open that records its arguments, one per line, and exits with `status`.
std::string fake_program(const TempDir& dir, int status) {
    const auto path = dir / ("open-" + std::to_string(status));
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << (dir / "args").string()
                        << "\"\nexit " << status << "\n";
    ::chmod(path.c_str(), 0755);
    return path.string();
}

std::string recorded(const TempDir& dir) {
    std::ifstream in(dir / "args");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(XdgOpener, HandsTheTargetOverAsOneArgumentWithoutAShell) {
    TempDir dir;
    XdgOpener opener(fake_program(dir, 0));
    const std::string target = "/tmp/a file; touch \"$HOME/x\" `id` $(id) | cat &";
    ASSERT_TRUE(opener.open(target));
    EXPECT_EQ(recorded(dir), "1\n" + target + "\n");

    ASSERT_TRUE(opener.open("https://example.com/?a=1&b=2"));
    EXPECT_EQ(recorded(dir), "1\nhttps://example.com/?a=1&b=2\n");

    // Relative paths that look like an option or an address of another scheme stay paths.
    const std::string here = std::filesystem::current_path().string();
    for (const std::string relative : {"--version", "smb://host/share", "javascript:alert(1)"}) {
        ASSERT_TRUE(opener.open(relative));
        EXPECT_EQ(recorded(dir), "1\n" + here + "/" + relative + "\n");
    }
}

TEST(XdgOpener, ReportsFailures) {
    TempDir dir;
    XdgOpener failing(fake_program(dir, 4));
    EXPECT_EQ(failing.open("/tmp/x").error(), fake_program(dir, 4) + " failed with exit status 4");

    XdgOpener missing((dir / "no-such-program").string());
    EXPECT_EQ(missing.open("/tmp/x").error(),
              (dir / "no-such-program").string() + ": No such file or directory (os error 2)");

    XdgOpener opener(fake_program(dir, 0));
    EXPECT_FALSE(opener.open(std::string("/tmp/a\0b", 8)));
    EXPECT_FALSE(opener.open(""));
}

TEST(XdgOpener, AProgramStillRunningAfterTheHandoverWaitHasStartedTheHandler) {
    TempDir dir;
    // Like xdg-open handing over to an application that keeps it waiting, then failing late.
    const auto path = dir / "open-slow";
    std::ofstream(path) << "#!/bin/sh\nsleep 5\nexit 4\n";
    ::chmod(path.c_str(), 0755);
    XdgOpener opener(path.string(), std::chrono::milliseconds(100));
    EXPECT_TRUE(opener.open("/tmp/x"));

    // A program that ends within the wait is judged by its exit status, as before.
    XdgOpener failing(fake_program(dir, 4), std::chrono::seconds(30));
    EXPECT_FALSE(failing.open("/tmp/x"));
}

}  // namespace
}  // namespace torlu::platform
