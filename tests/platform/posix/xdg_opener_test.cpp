#include "platform/posix/xdg_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/set_after.h"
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

// Quitting ends the wait for a program that keeps running, without stopping the program (the
// user's application), and starts no program after it.
TEST(XdgOpener, QuittingEndsTheWaitAndLeavesTheProgramRunning) {
    using namespace std::chrono_literals;
    TempDir dir;
    const auto path = dir / "open-hanging";
    std::ofstream(path) << "#!/bin/sh\necho started >> \"" << (dir / "started").string()
                        << "\"\nsleep 1\necho ended > \"" << (dir / "ended").string() << "\"\n";
    ::chmod(path.c_str(), 0755);
    std::atomic<bool> quitting{false};
    XdgOpener opener(path.string(), 30s, &quitting);

    const std::jthread quit = testing::set_after(quitting, 300ms);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(opener.open("/tmp/x")) << "counted as handed over, like one past the wait";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 300ms + 1s) << "not the 30 s wait";

    EXPECT_EQ(opener.open("/tmp/y").error(), XdgOpener::kNotStartedText);
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (!std::filesystem::exists(dir / "ended") && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "ended")) << "the program ran to its end";
    std::ifstream started(dir / "started");
    std::ostringstream starts;
    starts << started.rdbuf();
    EXPECT_EQ(starts.str(), "started\n") << "started once, not for the target asked at quit";
}

}  // namespace
}  // namespace torlu::platform
