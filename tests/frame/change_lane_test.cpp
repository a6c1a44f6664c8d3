#include "frame/commands/change_lane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands_fixture.h"
#include "policy/policy_file.h"
#include "store/database.h"
#include "support/lock_holding_child.h"

namespace torlu {
namespace {

using namespace std::chrono_literals;

// Dispatches commands without waiting for them, and keeps their answers in the order they came.
class PendingCommands {
  public:
    explicit PendingCommands(testing::FrameFixture& fixture) : fixture_(fixture) {}

    // Every answer is in before the caller asserts anything: a test that ended early would leave
    // the workers answering into promises already gone.
    ~PendingCommands() { wait_all(); }

    std::size_t dispatch(const std::string& name, OrderedJson args) {
        auto answer = std::make_shared<std::promise<CommandAnswer>>();
        pending_.push_back(answer->get_future());
        const std::size_t index = pending_.size() - 1;
        const bool taken = fixture_.dispatcher.dispatch(Invocation{
            .name = name,
            .args = std::move(args),
            .window_label = "main",
            .respond =
                [this, answer, index](CommandAnswer value) {
                    {
                        std::lock_guard<std::mutex> hold(mutex_);
                        answer_order_.push_back(index);
                    }
                    answer->set_value(std::move(value));
                },
        });
        if (!taken) {
            answer->set_value(std::unexpected(name + " was not dispatched"));
        }
        return index;
    }

    CommandAnswer get(std::size_t index) { return pending_.at(index).get(); }

    std::vector<CommandAnswer> wait_all() {
        std::vector<CommandAnswer> answers;
        for (auto& answer : pending_) {
            answers.push_back(answer.valid() ? answer.get() : std::unexpected("taken before"));
        }
        return answers;
    }

    std::vector<std::size_t> answer_order() {
        std::lock_guard<std::mutex> hold(mutex_);
        return answer_order_;
    }

  private:
    testing::FrameFixture& fixture_;
    std::vector<std::future<CommandAnswer>> pending_;
    std::mutex mutex_;
    std::vector<std::size_t> answer_order_;
};

class ChangeLaneTest : public ::testing::Test {
  protected:
    // The data folder, for another process to lock the policy in.
    ChangeLaneTest() {
        std::filesystem::create_directories(policy::policy_lock_path(fixture.env).parent_path());
    }

    OrderedJson settings() {
        auto answer = fixture.invoke("get_settings", OrderedJson::object());
        EXPECT_TRUE(answer && *answer) << (answer && !*answer ? answer->error() : "");
        return answer && *answer ? **answer : OrderedJson();
    }

    testing::FrameFixture fixture;
};

// A drag of the brief-threshold slider while another process holds the policy: the saves wait
// their turns in the order they were made, a read answers meanwhile, and once the holder lets go
// the last value is the one kept.
TEST_F(ChangeLaneTest, QueuedSavesKeepTheUsersOrderAndAReadAnswersWhileTheyWait) {
    OrderedJson page = settings();
    std::optional<std::size_t> read;
    std::vector<CommandAnswer> answers;
    std::vector<std::size_t> order;
    {
        testing::LockHoldingChild other_writer(policy::policy_lock_path(fixture.env));
        PendingCommands pending(fixture);
        for (int step = 0; step < 22; ++step) {
            page["briefThreshold"] = 85 - step;
            pending.dispatch("save_settings", {{"settings", page}});
        }
        read = pending.dispatch("get_collector_health", OrderedJson::object());
        // Answered while the first save still waits for the holder.
        const CommandAnswer health = pending.get(*read);
        EXPECT_TRUE(health) << health.error();
        other_writer.release();
        answers = pending.wait_all();
        order = pending.answer_order();
    }
    std::vector<std::size_t> saves;
    for (std::size_t index : order) {
        if (index != *read) {
            saves.push_back(index);
        }
    }
    ASSERT_EQ(saves.size(), 22u);
    EXPECT_TRUE(std::ranges::is_sorted(saves)) << "the saves were answered out of order";
    ASSERT_TRUE(answers[21]) << answers[21].error();
    EXPECT_EQ(settings()["briefThreshold"], 64.0);
}

// Queued behind one that waits for another process, the changes are answered within about one
// bound, counted from each one's asking, not one bound each.
TEST_F(ChangeLaneTest, ChangesQueuedBehindAWaitShareItsBound) {
    constexpr int kChanges = 8;
    const auto started = std::chrono::steady_clock::now();
    std::vector<CommandAnswer> answers;
    {
        testing::LockHoldingChild other_writer(policy::policy_lock_path(fixture.env));
        PendingCommands pending(fixture);
        for (int i = 0; i < kChanges; ++i) {
            pending.dispatch("set_morning_report_pref", {{"enabled", i % 2 == 0}});
        }
        answers = pending.wait_all();
    }
    const auto took = std::chrono::steady_clock::now() - started;
    const std::string refusal =
        policy::policy_refusal(fixture.env, ": still locked by another writer after 2000 ms");
    for (const auto& answer : answers) {
        EXPECT_EQ(answer ? "an answer" : answer.error(), refusal);
    }
    // One bound each would take kChanges bounds; the margin leaves room for a loaded machine.
    EXPECT_LT(took, (kChanges / 2) * policy::kPolicyLockWait);
}

// A change that runs long (a wipe of a large history, say) holds the ones behind it up, but
// none of them is refused for that: their bound is for other processes' holds.
TEST_F(ChangeLaneTest, AChangeIsNeverRefusedForWaitingOnTheAppsOwnEarlierChanges) {
    commands::ChangeLane lane(fixture.state);
    std::promise<void> long_change_started;
    std::promise<void> let_long_change_end;
    auto started = long_change_started.get_future();
    auto ends = let_long_change_end.get_future().share();
    ASSERT_TRUE(lane.submit({.run =
                                 [&] {
                                     long_change_started.set_value();
                                     ends.wait();
                                 },
                             .abandon = [] {}}));
    started.wait();
    std::expected<policy::PolicyFile, std::string> changed =
        std::unexpected(std::string("not run"));
    std::thread asker([&] {
        (void)lane.run_in_turn([&] {
            changed = policy::change_policy(fixture.state, fixture.env,
                                            [](policy::PolicyFile& p) { p.retention_days = 9; });
        });
    });
    // Past the bound counted from the asking, then the long change ends.
    std::this_thread::sleep_for(policy::kPolicyLockWait + 200ms);
    let_long_change_end.set_value();
    asker.join();
    ASSERT_TRUE(changed) << changed.error();
    EXPECT_EQ(policy::load_policy(fixture.env).retention_days, 9u);
}

// Pause for an hour, then a block-list entry added from a page whose copy predates the pause:
// both stay in effect, with the lock held for a while by another process or not.
TEST_F(ChangeLaneTest, ASaveAfterAPauseKeepsThePause) {
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "with the lock held a while" : "with the lock free");
        ASSERT_TRUE(fixture.invoke("set_capture_paused", {{"minutes", 0}}).value());
        OrderedJson page = settings();
        ASSERT_EQ(page["capturePausedUntil"], 0);
        page["blockedApps"] = {held ? "Slack" : "Discord"};
        std::vector<CommandAnswer> answers;
        {
            std::optional<testing::LockHoldingChild> other_writer;
            if (held) {
                other_writer.emplace(policy::policy_lock_path(fixture.env));
            }
            PendingCommands pending(fixture);
            pending.dispatch("set_capture_paused", {{"minutes", 60}});
            pending.dispatch("save_settings", {{"settings", page}});
            if (other_writer) {
                other_writer->release();
            }
            answers = pending.wait_all();
        }
        for (const auto& answer : answers) {
            ASSERT_TRUE(answer) << answer.error();
        }
        const OrderedJson stored = settings();
        EXPECT_EQ(stored["capturePausedUntil"], fixture.clock.now_unix() + 3600);
        EXPECT_EQ(stored["blockedApps"], page["blockedApps"]);
        EXPECT_EQ(policy::load_policy(fixture.env).collector_state.text(), "paused");
    }
}

}  // namespace
}  // namespace torlu
