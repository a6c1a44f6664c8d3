#include "frame/commands/change_lane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands_fixture.h"
#include "frame/status/tray_action_refusal.h"
#include "frame/tray/tray_events.h"
#include "platform/file_replace.h"
#include "policy/policy_file.h"
#include "store/database.h"
#include "support/lock_holding_child.h"

namespace torlu {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kNotMade = "the change was not made: TORLU is shutting down";

// Starts threads as the system does, and counts them.
struct CountingThreadStarter {
    std::shared_ptr<std::atomic<int>> started = std::make_shared<std::atomic<int>>(0);

    std::expected<std::thread, std::string> operator()(std::function<void()> work) const {
        ++*started;
        return commands::start_system_thread(std::move(work));
    }
};

// The first change holds its turn until let go: were the lane to have a second thread, it would
// start for the next change and make it meanwhile, and the starter would count it.
TEST(ChangeLaneThread, OneThreadMakesEveryChangeInTheOrderAsked) {
    AppState state{std::chrono::steady_clock::now()};
    CountingThreadStarter starter;
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> made_on;
    const auto note = [&](int index) {
        std::lock_guard<std::mutex> hold(mutex);
        order.push_back(index);
        made_on.push_back(std::this_thread::get_id());
    };
    std::promise<void> first_running;
    std::promise<void> let_first_end;
    auto first_ends = let_first_end.get_future().share();
    constexpr int kChanges = 20;
    {
        commands::ChangeLane lane(state, starter);
        ASSERT_TRUE(lane.submit({.run =
                                     [&] {
                                         note(0);
                                         first_running.set_value();
                                         first_ends.wait();
                                     },
                                 .abandon = [] {}}));
        first_running.get_future().wait();
        for (int index = 1; index < kChanges; ++index) {
            if (index % 2 == 0) {
                lane.queue_in_turn([&, index] { note(index); }, [](std::string) {});
            } else {
                ASSERT_TRUE(lane.submit({.run = [&, index] { note(index); }, .abandon = [] {}}));
            }
        }
        EXPECT_EQ(*starter.started, 1) << "a second thread started while the first change ran";
        let_first_end.set_value();
        ASSERT_TRUE(lane.run_in_turn([] {}));
    }
    EXPECT_EQ(*starter.started, 1);
    std::vector<int> asked(kChanges);
    std::iota(asked.begin(), asked.end(), 0);
    EXPECT_EQ(order, asked);
    EXPECT_EQ(std::ranges::count(made_on, made_on.front()), kChanges);
}

// A change queued without waiting hears why it was not made, and is never made afterwards.
TEST(ChangeLaneThread, AQueuedChangeThatGetsNoTurnSaysWhy) {
    struct Case {
        const char* name;
        bool thread_starts;
        // What happens between the asking and the turn.
        std::function<void(commands::ChangeLane&, AppState&)> meanwhile;
        std::string reason;
    };
    const Case cases[] = {
        {"no thread can start", false, [](commands::ChangeLane&, AppState&) {},
         "no thread for you"},
        {"the lane closed", true, [](commands::ChangeLane& lane, AppState&) { lane.close(); },
         std::string(kNotMade)},
        {"quit began", true,
         [](commands::ChangeLane&, AppState& state) { state.shutting_down = true; },
         std::string(kNotMade)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state{std::chrono::steady_clock::now()};
        std::atomic<int> made = 0;
        std::promise<std::string> reason;
        {
            commands::ChangeLane lane(
                state, [&](std::function<void()> work) -> std::expected<std::thread, std::string> {
                    if (!c.thread_starts) {
                        return std::unexpected(std::string("no thread for you"));
                    }
                    return commands::start_system_thread(std::move(work));
                });
            std::promise<void> let_go;
            auto holding = let_go.get_future().share();
            // Holds the lane, so the change below waits for its turn.
            (void)lane.submit({.run = [holding] { holding.wait(); }, .abandon = [] {}});
            lane.queue_in_turn([&] { ++made; },
                               [&](std::string why) { reason.set_value(std::move(why)); });
            c.meanwhile(lane, state);
            let_go.set_value();
        }
        auto heard = reason.get_future();
        ASSERT_EQ(heard.wait_for(0s), std::future_status::ready);
        EXPECT_EQ(heard.get(), c.reason);
        EXPECT_EQ(made, 0);
    }
}

// Dispatches commands without waiting for them, and keeps their answers in the order they came.
class PendingCommands {
  public:
    explicit PendingCommands(testing::FrameFixture& fixture) : dispatcher_(fixture.dispatcher) {}
    explicit PendingCommands(CommandDispatcher& dispatcher) : dispatcher_(dispatcher) {}

    // Every answer is in before the caller asserts anything: a test that ended early would leave
    // the workers answering into promises already gone.
    ~PendingCommands() { wait_all(); }

    std::size_t dispatch(const std::string& name, OrderedJson args) {
        auto answer = std::make_shared<std::promise<CommandAnswer>>();
        pending_.push_back(answer->get_future());
        const std::size_t index = pending_.size() - 1;
        const bool taken = dispatcher_.dispatch(Invocation{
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

    bool answered_within(std::size_t index, std::chrono::milliseconds bound) {
        return pending_.at(index).wait_for(bound) == std::future_status::ready;
    }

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
    CommandDispatcher& dispatcher_;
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

    // The collector state the pages were told last.
    std::string last_announced_state() {
        const std::string prefix = R"({"event":"torlu://collector-state","payload":")";
        std::string state = "<none>";
        for (const std::string& line : fixture.take_log()) {
            if (line.starts_with(prefix)) {
                state = line.substr(prefix.size(), line.size() - prefix.size() - 2);
            }
        }
        return state;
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

// A burst of the tray's "Pause for 1 hour" while another process holds the policy: the clicks
// wait for nothing, the pages' reads answer meanwhile, and once the holder lets go the state is
// the one asked for last, by the tray or by a page (the Vault's "Live").
TEST_F(ChangeLaneTest, TrayPausesWaitInTheLaneBesideTheReadsAndTheLastAskedStays) {
    constexpr int kClicks = 20;
    struct Case {
        const char* name;
        bool page_asks_last;
        std::string state;
        std::int64_t paused_until;
    };
    const Case cases[] = {
        {"tray pauses, then the Vault's Live", true, "live", 0},
        {"the Vault's Live, then tray pauses", false, "paused", fixture.clock.now_unix() + 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.take_log();
        std::vector<CommandAnswer> answers;
        {
            testing::LockHoldingChild other_writer(policy::policy_lock_path(fixture.env));
            PendingCommands pending(fixture);
            const auto clicked_at = std::chrono::steady_clock::now();
            std::size_t page_change = 0;
            if (!c.page_asks_last) {
                page_change = pending.dispatch("set_collector_state", {{"state", "live"}});
            }
            for (int click = 0; click < kClicks; ++click) {
                tray_menu_handler(fixture.context, "tray_pause_1h");
            }
            EXPECT_LT(std::chrono::steady_clock::now() - clicked_at, policy::kPolicyLockWait / 2)
                << "a click waited for its pause";
            if (c.page_asks_last) {
                page_change = pending.dispatch("set_collector_state", {{"state", "live"}});
            }
            std::vector<std::size_t> reads;
            for (int read = 0; read < 12; ++read) {
                reads.push_back(pending.dispatch(
                    read % 2 == 0 ? "get_settings" : "get_vault_policy", OrderedJson::object()));
            }
            // A read of each kind is answered while the change asked before it still waits; the
            // holder lets go then, well inside that change's own wait on a busy machine too.
            for (const std::size_t read : {reads[0], reads[1]}) {
                ASSERT_TRUE(pending.answered_within(read, 2s)) << "read " << read;
            }
            EXPECT_FALSE(pending.answered_within(page_change, 0ms));
            other_writer.release();
            answers = pending.wait_all();
            for (const std::size_t read : reads) {
                EXPECT_TRUE(answers[read]) << answers[read].error();
            }
            ASSERT_TRUE(fixture.wait_for_queued_changes());
        }
        ASSERT_TRUE(answers.front()) << answers.front().error();
        EXPECT_EQ(policy::load_policy(fixture.env).collector_state.text(), c.state);
        EXPECT_EQ(settings()["capturePausedUntil"], c.paused_until);
        EXPECT_EQ(last_announced_state(), c.state);
        EXPECT_EQ(take_tray_action_refusal(fixture.context), std::nullopt);
    }
}

// Quit while changes from the pages and the tray wait behind one that waits for another process,
// and a worker waits for a turn (a sign-in's last step): the changes not yet started are dropped
// whole and their askers told so at once, so the UI thread, which ends the workers at quit, is
// not held up by them; the file and the row are as they were.
TEST_F(ChangeLaneTest, QuitDropsTheChangesNotStartedAndWaitsForNone) {
    ASSERT_TRUE(policy::save_policy(fixture.env, policy::default_policy(fixture.env)));
    const auto path = policy::policy_path(fixture.env);
    const std::string file_before = platform::read_file(path).value_or("<not a file>");
    const OrderedJson settings_before = settings();
    std::optional<CommandDispatcher> dispatcher(std::in_place, fixture.context);
    std::atomic<int> turns_made = 0;
    std::promise<std::expected<void, std::string>> worker_turn;
    std::vector<CommandAnswer> answers;
    std::chrono::steady_clock::duration quitting_took{};
    {
        testing::LockHoldingChild other_writer(policy::policy_lock_path(fixture.env));
        PendingCommands pending(*dispatcher);
        for (int i = 0; i < 8; ++i) {
            pending.dispatch("set_morning_report_pref", {{"enabled", i % 2 == 0}});
            tray_menu_handler(fixture.context, "tray_pause_1h");
        }
        std::promise<void> worker_asks;
        dispatcher->run_on_worker([&] {
            worker_asks.set_value();
            worker_turn.set_value(run_in_turn(fixture.context.changes, [&] { ++turns_made; }));
        });
        worker_asks.get_future().wait();
        fixture.take_log();
        tray_menu_handler(fixture.context, "tray_quit");
        const auto quit_at = std::chrono::steady_clock::now();
        dispatcher.reset();
        quitting_took = std::chrono::steady_clock::now() - quit_at;
        answers = pending.wait_all();
    }
    // At most the running change's own wait for the holder, which gives up at quit.
    EXPECT_LT(quitting_took, policy::kPolicyLockWait + 1s);
    EXPECT_EQ(fixture.take_log(), (std::vector<std::string>{R"({"exit":0})"}))
        << "nothing came forward, and no tray or page heard of a change";
    EXPECT_FALSE(answers.front()) << "the first change was made while the lock was held";
    for (std::size_t i = 1; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i] ? "made" : answers[i].error(),
                  "TORLU could not finish set_morning_report_pref")
            << "change " << i;
    }
    auto turn = worker_turn.get_future();
    ASSERT_EQ(turn.wait_for(0s), std::future_status::ready);
    const auto turn_answer = turn.get();
    EXPECT_EQ(turn_answer ? "made" : turn_answer.error(), kNotMade);
    EXPECT_EQ(turns_made, 0);
    EXPECT_EQ(platform::read_file(path).value_or("<not a file>"), file_before);
    fixture.state.shutting_down = false;
    EXPECT_EQ(settings(), settings_before);
    EXPECT_EQ(take_tray_action_refusal(fixture.context), std::nullopt);
}

}  // namespace
}  // namespace torlu
