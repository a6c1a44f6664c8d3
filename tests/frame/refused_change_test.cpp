#include <gtest/gtest.h>

#include <fstream>

#include "policy/policy_file.h"
#include "records/json.h"
#include "refused_change_fixture.h"

namespace torlu {
namespace {

// A policy file of exactly the largest size the reader takes, written compact: it reads, but any
// rewrite in the file's own layout is larger, so every change of it is refused at the save, after
// the rows that go with it were made.
std::string policy_text_of_the_largest_size(const platform::Environment& env) {
    auto policy = OrderedJson::parse(policy::policy_to_text(policy::default_policy(env)));
    OrderedJson& rules = policy["exclusions"];
    std::string text;
    for (int i = 0; text.size() < policy::kMaxPolicyBytes - 1000; ++i) {
        rules.push_back({{"id", "rule-" + std::to_string(i)},
                         {"label", std::string(900, 'l')},
                         {"policy", "Excluded"},
                         {"removable", true}});
        text = policy.dump();
    }
    rules.back()["label"] = std::string(900 + policy::kMaxPolicyBytes - text.size(), 'l');
    text = policy.dump();
    EXPECT_EQ(text.size(), policy::kMaxPolicyBytes);
    return text;
}

TEST(RefusedChange, APolicyFileTooLargeToRewriteLeavesTheRowsAndTheFileAsTheyWere) {
    testing::RefusedChangeFixture t;
    const auto path = policy::policy_path(t.fixture.env);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << policy_text_of_the_largest_size(t.fixture.env);
    ASSERT_EQ(policy::load_policy(t.fixture.env).exclusions.size() > 1000, true);
    t.expect_every_writer_refused("would be larger than 1 MiB");
}

}  // namespace
}  // namespace torlu
