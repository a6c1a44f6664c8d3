/*
 * Tests append_to_file on POSIX. Four forked processes each append 300 lines of 2000 copies of
 * their own letter at the same time. The parent waits for them, then checks that every line
 * arrived whole, that each writer's count is exact, and that the log has mode 0600. It also checks
 * that a folder, a missing parent folder and a symlink are refused, and that the link's target is
 * left untouched.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "platform/append_file.h"
#include "support/temp_dir.h"

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

// Several processes append long lines to one file at once; every line arrives whole, none is
// lost, and none is cut into another.
TEST(AppendFile, LinesOfWritersThatRunAtOnceStayWhole) {
    testing::TempDir dir;
    const fs::path log = dir / "deep-link.log";
    constexpr int kWriters = 4;
    constexpr int kLines = 300;
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        // Forked processes, not threads, so each writer opens the file on its own.
        const pid_t child = ::fork();
        if (child == 0) {
            // Each writer uses its own letter, a to d, so the first character of a line names its
            // writer.
            const std::string line = std::string(2000, static_cast<char>('a' + writer)) + "\n";
            for (int i = 0; i < kLines; ++i) {
                // The child leaves with _exit, so it never returns into the test runner or runs
                // its exit handlers; code 1 marks a failed append.
                if (!append_to_file(log, line)) {
                    ::_exit(1);
                }
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::map<char, int> whole_lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        // An empty line is compared against 2000 question marks, so it fails here instead of
        // reading line[0] past its end.
        ASSERT_EQ(line, std::string(2000, line.empty() ? '?' : line[0])) << "a line was cut";
        ++whole_lines[line[0]];
    }
    for (int writer = 0; writer < kWriters; ++writer) {
        // Exactly 300 per letter means no line was lost or doubled.
        EXPECT_EQ(whole_lines[static_cast<char>('a' + writer)], kLines);
    }
    struct stat info {};
    ASSERT_EQ(::stat(log.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AppendFile, RefusesWhatIsNotAFileOfItsOwn) {
    testing::TempDir dir;
    fs::create_directories(dir / "folder");
    EXPECT_FALSE(append_to_file(dir / "folder", "x\n"));
    EXPECT_FALSE(append_to_file(dir / "missing" / "log", "x\n"));

    std::ofstream(dir / "target") << "kept\n";
    fs::create_symlink(dir / "target", dir / "link");
    EXPECT_FALSE(append_to_file(dir / "link", "x\n"));
    std::ifstream in(dir / "target");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept\n");
}

}  // namespace
}  // namespace torlu::platform
