// Each change under `ulimit -v`, from the lowest limit at which the runner answers up to where the
// change is answered in full: where memory runs out for the change's thread, its database or its
// work, the answer says truly whether the change was made, in the words the user is promised
// ("TORLU could not start NAME", a refusal that says everything is left as it was), never a bare
// reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "integration/posix/change_sweep.h"
#include "platform/file_replace.h"
#include "support/child_process.h"
#include "support/memory_limited_child.h"
#include "support/temp_dir.h"

namespace torlu {
namespace {

namespace fs = std::filesystem;
using namespace testing::change_sweep;

// Finer than a worker's stack, and than what a database or a policy read asks for at once. (Each
// run under a limit takes the better part of a second: the system's allocator tries in vain to
// map a heap for each thread.)
constexpr std::size_t kChangeStepKiB = 512;
// Past the lowest start: room for the runner's workers, the change's thread and its database,
// where the changes answered with bare reasons before, and well beyond where each answers in full.
constexpr std::size_t kChangeSweptKiB = 48 * 1024;

struct LimitedChangeRun {
    int exit_code = -1;
    Answer answer;
};

LimitedChangeRun invoke_under_limit(const Place& place, std::size_t limit_kib,
                              const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {
        "/bin/sh", "-c", "ulimit -v " + std::to_string(limit_kib) + " && exec \"$0\" \"$@\"",
        TORLU_INVOKE_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const fs::path out = place.root.parent_path() / "answer";
    const fs::path err = place.root.parent_path() / "log";
    LimitedChangeRun run;
    run.exit_code = testing::run_child_process(argv, place.environment(), out, err);
    std::string printed = platform::read_file(out).value_or("");
    if (printed.ends_with('\n')) {
        printed.pop_back();
    }
    run.answer = read_answer(run.exit_code, printed, platform::read_file(err).value_or(""));
    return run;
}

// The lowest limit, from 32 MiB up to 1 GiB in steps of 4 MiB, at which the runner answers at
// all (a command that could not start or finish included).
std::optional<std::size_t> lowest_change_start(const Place& place) {
    for (std::size_t limit = 32 * 1024; limit <= 1024 * 1024; limit += 4 * 1024) {
        const LimitedChangeRun run = invoke_under_limit(place, limit, {"get_settings"});
        if (run.exit_code == 0 || !run.answer.text.empty()) {
            return limit;
        }
    }
    return std::nullopt;
}

class ChangeUnderAMemoryLimit : public ::testing::TestWithParam<std::size_t> {
  protected:
    const Change& change() const { return all_changes[GetParam()]; }

    const std::vector<Change> all_changes = changes();
    testing::TempDir dir;
    testing::FakeCloudService service;
};

TEST_P(ChangeUnderAMemoryLimit, EveryAnswerSaysWhetherTheChangeWasMade) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    const Place before{dir / "template", service.base_url()};
    const Place place{dir / "run", service.base_url()};
    std::vector<std::string> arguments = change().arguments;
    if (const std::string args = change().prepare(before, service); !args.empty()) {
        arguments.insert(arguments.begin() + 1, args);
    }
    const std::optional<std::size_t> lowest = lowest_change_start(before);
    ASSERT_TRUE(lowest) << "the runner did not start under any limit up to 1 GiB";

    int made_or_not[2] = {0, 0};
    bool answered_in_full = false;
    for (std::size_t limit = *lowest; limit <= *lowest + kChangeSweptKiB && !answered_in_full;
         limit += kChangeStepKiB) {
        fs::remove_all(place.root);
        fs::copy(before.root, place.root, fs::copy_options::recursive);
        const LimitedChangeRun run = invoke_under_limit(place, limit, arguments);
        const std::string where = "under " + std::to_string(limit) + " KiB";
        ASSERT_TRUE(run.exit_code == 0 || run.exit_code == 1)
            << where << ": ended with " << run.exit_code << "\n"
            << run.answer.log;
        const Verdict verdict = change().judge(Afterwards{place, before, run.answer});
        EXPECT_EQ(verdict.untrue, "") << where << ", answered " << run.answer.value.dump();
        ++made_or_not[verdict.made ? 1 : 0];
        answered_in_full = run.answer.ok;
    }
    // The limits crossed from where nothing could be made to where the change was answered.
    EXPECT_GT(made_or_not[0], 0);
    EXPECT_TRUE(answered_in_full) << "not answered in full under any limit swept";
}

INSTANTIATE_TEST_SUITE_P(EachChange, ChangeUnderAMemoryLimit,
                         ::testing::Range<std::size_t>(0, changes().size()),
                         [](const auto& instance) { return changes()[instance.param].name; });

}  // namespace
}  // namespace torlu
