// Every allocation a change makes fails in turn, one per run of the real runner, until a run
// fails none: whatever the point, the answer says truly whether the change was made, as the
// files and rows hold it afterwards ("made, but could not be shown" counts as made), and a logout
// that signed out has turned cloud sync off or left the note that turns it off at the next start.
//
// The points of each change are shared out among a few CTest entries (every Nth point each), so
// that the sweep runs in parallel; each entry goes on until one of its runs fails nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "integration/posix/change_sweep.h"
#include "integration/posix/runner_with_failing_allocation.h"
#include "support/memory_limited_child.h"
#include "support/temp_dir.h"

namespace torlu {
namespace {

namespace fs = std::filesystem;
using namespace testing::change_sweep;

constexpr int kShards = 3;

class ChangeUnderAFailingAllocation
    : public ::testing::TestWithParam<std::tuple<std::size_t, int>> {
  protected:
    const Change& change() const { return all_changes[std::get<0>(GetParam())]; }
    int shard() const { return std::get<1>(GetParam()); }

    const std::vector<Change> all_changes = changes();
    testing::TempDir dir;
    testing::FakeCloudService service;
};

TEST_P(ChangeUnderAFailingAllocation, EveryAnswerSaysWhetherTheChangeWasMade) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer's own allocator must come first among the libraries";
    }
    const Place before{dir / "template", service.base_url()};
    const Place place{dir / "run", service.base_url()};
    fs::create_directories(dir / "seam");
    const fs::path report = dir / "seam" / "report";
    std::vector<std::string> arguments = change().arguments;
    if (const std::string args = change().prepare(before, service); !args.empty()) {
        arguments.insert(arguments.begin() + 1, args);
    }
    ASSERT_TRUE(fs::exists(before.database_file()));

    int made_or_not[2] = {0, 0};
    long allocations = 0;
    for (long fail_at = shard() + 1;; fail_at += kShards) {
        fs::remove_all(place.root);
        fs::copy(before.root, place.root, fs::copy_options::recursive);
        const testing::FailingAllocationRun run =
            testing::invoke_failing_allocation(report, fail_at, place.environment(), arguments);
        const std::string where = "allocation " + std::to_string(fail_at) + " failing";
        ASSERT_TRUE(run.exit_code == 0 || run.exit_code == 1)
            << where << ": ended with " << run.exit_code << "\n"
            << run.log;
        ASSERT_TRUE(run.allocations) << where << ": no report from the seam";
        const Answer answer = read_answer(run.exit_code, run.answer, run.log);
        const Verdict verdict = change().judge(Afterwards{place, before, answer});
        EXPECT_EQ(verdict.untrue, "") << where << ", answered " << run.answer;
        if (*run.allocations < fail_at) {
            EXPECT_TRUE(answer.ok && verdict.made) << "nothing failing, answered " << run.answer;
            allocations = *run.allocations;
            break;
        }
        ++made_or_not[verdict.made ? 1 : 0];
    }
    // Failures met before anything was made, and after the change stood, or the sweep would
    // prove little.
    EXPECT_GT(made_or_not[0], 0);
    if (change().fails_after_made) {
        EXPECT_GT(made_or_not[1], 0);
    }
    std::printf(
        "%s: %ld allocations; of the points %d + %dk, %d failed before the change stood, "
        "%d after\n",
        change().name.c_str(), allocations, shard() + 1, kShards, made_or_not[0], made_or_not[1]);
}

INSTANTIATE_TEST_SUITE_P(EachPoint, ChangeUnderAFailingAllocation,
                         ::testing::Combine(::testing::Range<std::size_t>(0, changes().size()),
                                            ::testing::Range(0, kShards)),
                         [](const auto& instance) {
                             return changes()[std::get<0>(instance.param)].name + "_" +
                                    std::to_string(std::get<1>(instance.param) + 1) + "of" +
                                    std::to_string(kShards);
                         });

}  // namespace
}  // namespace torlu
