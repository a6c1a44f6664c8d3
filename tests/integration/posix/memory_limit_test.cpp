// The runner under `ulimit -v`, from the lowest limit at which it starts upward: however little
// memory is left, each command ends in an answer (its result or an error), never in an abort, and
// a policy file that is no policy stays as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "support/child_process.h"
#include "support/large_json_text.h"
#include "support/memory_limited_child.h"
#include "support/temp_dir.h"

namespace torlu {
namespace {

// Finer than a worker's stack, and than each stage of reading the largest policy asks for.
constexpr std::size_t kStepKiB = 4 * 1024;
// Past the lowest start: room for a worker's stack and for reading the largest policy and
// taking it apart, where the commands answered by aborting before.
constexpr std::size_t kSweptKiB = 40 * 1024;

struct Call {
    const char* name;
    const char* args;
};

// Every command reads the policy as the runner starts; these two go on to read or change it.
constexpr Call kCalls[] = {
    {"get_vault_policy", "{}"},
    {"set_capture_paused", R"({"minutes":10})"},
};

struct LimitedInvoke {
    int exit_code = -1;  // -1 where it was ended by a signal
    std::string out;
    std::string err;
};

class RunnerUnderAMemoryLimit : public ::testing::Test {
  protected:
    LimitedInvoke invoke(std::size_t limit_kib, const Call& call) {
        const std::vector<std::string> argv = {
            "/bin/sh",
            "-c",
            "ulimit -v " + std::to_string(limit_kib) + " && exec \"$0\" \"$@\"",
            TORLU_INVOKE_PATH,
            call.name,
            call.args};
        const std::vector<std::string> environment = {
            "LOCALAPPDATA=" + (dir / "appdata").string(),
            "ORVANE_TORLU_DB=" + (dir / "db" / "torlu.db").string()};
        LimitedInvoke run;
        run.exit_code = testing::run_child_process(argv, environment, dir / "out", dir / "err");
        run.out = platform::read_file(dir / "out").value_or("");
        run.err = platform::read_file(dir / "err").value_or("");
        return run;
    }

    // The lowest limit, in steps, at which the runner gets as far as answering.
    std::optional<std::size_t> lowest_start() {
        for (std::size_t limit = 32 * 1024; limit <= 1024 * 1024; limit += kStepKiB) {
            if (!invoke(limit, kCalls[0]).out.empty()) {
                return limit;
            }
        }
        return std::nullopt;
    }

    std::filesystem::path policy_path() const {
        return dir / "appdata" / "OrvaneTorlu" / "collector-policy.json";
    }

    testing::TempDir dir;
};

TEST_F(RunnerUnderAMemoryLimit, EveryCommandIsAnsweredAtEveryLimitAndThePolicyKept) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    const std::optional<std::size_t> lowest = lowest_start();
    ASSERT_TRUE(lowest) << "the runner did not start under any limit up to 1 GiB";
    std::filesystem::create_directories(policy_path().parent_path());
    for (std::string_view shape : testing::kLargeJsonShapes) {
        const std::string text = testing::large_json_text(shape, (std::size_t{1} << 20) - 16);
        std::ofstream(policy_path(), std::ios::binary) << text;
        bool worker_refused = false;
        for (std::size_t limit = *lowest; limit <= *lowest + kSweptKiB; limit += kStepKiB) {
            for (const Call& call : kCalls) {
                const LimitedInvoke run = invoke(limit, call);
                const std::string where = std::string(shape) + ", " + call.name + " under " +
                                          std::to_string(limit) + " KiB";
                ASSERT_TRUE(run.exit_code == 0 || run.exit_code == 1)
                    << where << " ended with " << run.exit_code << ": " << run.err;
                EXPECT_FALSE(run.out.empty()) << where;
                worker_refused |= run.out.starts_with("\"TORLU could not start ");
            }
            ASSERT_TRUE(platform::read_file(policy_path()) == text)
                << shape << " was replaced under " << limit << " KiB";
        }
        EXPECT_TRUE(worker_refused) << "no limit left the runner without room for a worker";
    }
}

}  // namespace
}  // namespace torlu
