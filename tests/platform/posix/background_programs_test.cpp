#include "platform/posix/background_programs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace torlu::platform {
namespace {

using testing::TempDir;

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program waits (up to a generous bound, so a caller that waits for it fails the test
// rather than hanging it) for a file the caller makes only after `start` returned, and writes
// down whether it saw it.
TEST(BackgroundPrograms, StartReturnsBeforeTheProgramEndsAndWaitWaitsForIt) {
    TempDir dir;
    const auto go = dir / "go";
    const auto outcome = dir / "outcome";
    const std::string script = "i=0; while [ ! -e '" + go.string() +
                               "' ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done; "
                               "if [ -e '" +
                               go.string() + "' ]; then echo saw-go; else echo gave-up; fi > '" +
                               outcome.string() + "'";
    BackgroundPrograms programs;
    programs.start({"sh", "-c", script});
    std::ofstream(go) << "";
    programs.wait();
    EXPECT_EQ(read_text(outcome), "saw-go\n");
}

TEST(BackgroundPrograms, TheOwnerGoesOnlyOnceEveryProgramHasEnded) {
    TempDir dir;
    {
        BackgroundPrograms programs;
        for (const char* name : {"first", "second"}) {
            programs.start({"sh", "-c", "sleep 0.2; echo done > '" + (dir / name).string() + "'"});
        }
        programs.start({"/nonexistent/torlu-test-program"});
        programs.start({});
    }
    EXPECT_EQ(read_text(dir / "first"), "done\n");
    EXPECT_EQ(read_text(dir / "second"), "done\n");
}

}  // namespace
}  // namespace torlu::platform
