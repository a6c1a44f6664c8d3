#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "policy/policy_file_fixture.h"
#include "records/json.h"

namespace torlu::policy {
namespace {

// A store whose commit is refused, after `on_commit` has run (to change the world under it).
class RefusedStep final : public PolicyStep {
  public:
    explicit RefusedStep(std::function<void()> on_commit = {}) : on_commit_(std::move(on_commit)) {}
    std::expected<void, std::string> commit() override {
        if (on_commit_) {
            on_commit_();
        }
        return std::unexpected(std::string("disk I/O error"));
    }
    std::string store_name() const override { return "the test store"; }
    std::string refusal(std::string_view reason) const override {
        return "the test store refused the change: " + std::string(reason);
    }

  private:
    std::function<void()> on_commit_;
};

std::expected<PolicyFile, std::string> pause_with(AppState& state, const platform::Environment& env,
                                                  std::function<void()> on_commit = {}) {
    return change_policy_with_step(state, env, [&](PolicyFile& policy) -> StepResult {
        policy.collector_state = CollectorState::paused;
        policy.retention_days = 7;
        return std::make_unique<RefusedStep>(std::move(on_commit));
    });
}

// What another writer (an editor, the collector, an older TORLU) left is put back as it was: its
// members, its layout and its byte-order mark, never the file in this program's own layout.
TEST_F(PolicyFileTest, ARefusedCommitPutsTheFileBackByteForByte) {
    auto compact = OrderedJson::parse(kDefaultPolicyText);
    compact["collector_state"] = "shield";
    compact["collector_only"] = {{"x", 1}};
    std::string crlf = default_with(R"("retention_days": 30,)",
                                    R"("retention_days": 12, "future_member": [1, 2],)");
    for (auto at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2)) {
        crlf.replace(at, 1, "\r\n");
    }
    const std::string texts[] = {
        compact.dump(),
        "\xEF\xBB\xBF" + crlf + "\r\n",
        std::string(kDefaultPolicyText) + "\n\n",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        write_policy(text);
        AppState state(std::chrono::steady_clock::now());
        auto paused = pause_with(state, env);
        ASSERT_FALSE(paused);
        EXPECT_EQ(
            paused.error(),
            "the test store refused the change: disk I/O error; everything is left as it was");
        EXPECT_EQ(read_policy(), text);
    }
}

TEST_F(PolicyFileTest, ARefusedCommitRemovesAFileThatWasNotThere) {
    AppState state(std::chrono::steady_clock::now());
    auto paused = pause_with(state, env);
    ASSERT_FALSE(paused);
    EXPECT_TRUE(paused.error().ends_with("; everything is left as it was"));
    EXPECT_FALSE(std::filesystem::exists(policy_path(env)));
}

// A put-back that fails leaves the change in the file: the answer says so, and what the file
// holds, never that anything was left as it was.
TEST_F(PolicyFileTest, APutBackThatFailsSaysTheFileKeepsTheChange) {
    write_policy(kDefaultPolicyText);
    const auto path = policy_path(env);
    // The change's file is taken away and a folder stands in its place: nothing can be put back.
    const auto block_the_file = [&] {
        std::filesystem::remove(path);
        std::filesystem::create_directories(path / "in-the-way");
    };
    AppState state(std::chrono::steady_clock::now());
    auto paused = pause_with(state, env, block_the_file);
    ASSERT_FALSE(paused);
    const std::string& answer = paused.error();
    EXPECT_TRUE(
        answer.starts_with("the test store refused the change: disk I/O error, and the "
                           "collector policy file " +
                           path.string() + " could not be put back as it was ("))
        << answer;
    EXPECT_TRUE(
        answer.ends_with("): the file keeps the change, which the collector follows, and "
                         "the test store will be brought in line with it when it next "
                         "opens"))
        << answer;
    EXPECT_EQ(answer.find("left as it"), std::string::npos) << answer;
}

}  // namespace
}  // namespace torlu::policy
