#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <string>
#include <vector>

#include "policy/policy_file_fixture.h"
#include "support/large_json_text.h"
#include "support/memory_limited_child.h"

namespace torlu::policy {
namespace {

// From almost nothing to more than a MiB of policy text needs, in steps finer than the
// memory each of its stages asks for.
constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kLeastHeadroom = kMiB;
constexpr std::size_t kMostHeadroom = 45 * kMiB;
constexpr std::size_t kHeadroomStep = 4 * kMiB;

class PolicyUnderAMemoryLimit : public PolicyFileTest {
  protected:
    // Reads and changes the policy in a child at each headroom. A failure that leaves the
    // reader by an exception is one the command answers as an error; the child must not die.
    void read_and_change_at_each_headroom(const std::string& name) {
        for (std::size_t headroom = kLeastHeadroom; headroom <= kMostHeadroom;
             headroom += kHeadroomStep) {
            const testing::LimitedRun run = testing::run_with_memory_headroom(headroom, [&] {
                std::string told;
                try {
                    told += "read " + std::to_string(load_policy(env).retention_days) + "\n";
                    AppState state(std::chrono::steady_clock::now());
                    auto changed = change_policy(
                        state, env, [](PolicyFile& policy) { policy.launch_at_login = false; });
                    told += changed ? "changed\n" : "refused: " + changed.error() + "\n";
                } catch (const std::bad_alloc&) {
                    told += "out of memory\n";
                }
                return told;
            });
            ASSERT_EQ(run.outcome, "exit 0")
                << name << " with " << headroom / 1024 << " KiB to spare: " << run.output;
            outputs_.push_back(run.output);
        }
    }

    std::vector<std::string> outputs_;
};

// Values the parse took, then freed once memory ran out on the way (in the decoding or the
// teardown), ended the process with std::bad_alloc from a destructor. A policy of such a shape
// is refused at every headroom and never replaced.
TEST_F(PolicyUnderAMemoryLimit, ALargeTextThatIsNoPolicyIsRefusedAndKeptAtEveryLimit) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    for (std::string_view shape : testing::kLargeJsonShapes) {
        const std::string text = testing::large_json_text(shape, kMaxPolicyBytes - 16);
        write_policy(text);
        read_and_change_at_each_headroom(std::string(shape));
        EXPECT_TRUE(read_policy() == text) << shape << " was replaced";
        for (const std::string& output : outputs_) {
            EXPECT_EQ(output.find("changed"), std::string::npos) << shape << ": " << output;
        }
        outputs_.clear();
    }
}

// A policy that is whole but large reads as itself or not at all: where memory runs short, a
// change is refused, never made on the defaults, and the user's rules stay.
TEST_F(PolicyUnderAMemoryLimit, ALargePolicyIsChangedWholeOrNotAtAll) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    PolicyFile policy = default_policy(env);
    policy.retention_days = 77;
    for (int rule = 0; rule < 1900; ++rule) {
        policy.exclusions.push_back(
            {"rule-" + std::to_string(rule), "A rule of the user's", "Excluded", true});
    }
    ASSERT_TRUE(save_policy(env, policy));
    read_and_change_at_each_headroom("1,900 rules");
    PolicyFile changed = policy;
    changed.launch_at_login = false;
    const std::string after = read_policy();
    EXPECT_TRUE(after == policy_to_text(policy) || after == policy_to_text(changed));
    EXPECT_NE(std::find(outputs_.begin(), outputs_.end(), "read 77\nchanged\n"), outputs_.end())
        << "the most headroom must be enough for the whole change";
}

}  // namespace
}  // namespace torlu::policy
