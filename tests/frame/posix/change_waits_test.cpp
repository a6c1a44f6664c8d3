#include "context/change_waits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frame/commands_fixture.h"
#include "frame/tray/tray_events.h"
#include "platform/file_replace.h"
#include "policy/policy_file.h"
#include "store/schema.h"
#include "support/collector_rows_text.h"
#include "support/lock_holding_child.h"
#include "support/write_lock_holding_child.h"

namespace torlu {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::DatabaseHold;

// One command dispatched without waiting for it, with when it was asked and when answered.
struct TimedCommand {
    Clock::time_point asked_at;
    std::shared_ptr<std::promise<std::pair<CommandAnswer, Clock::time_point>>> answer =
        std::make_shared<std::promise<std::pair<CommandAnswer, Clock::time_point>>>();
    std::future<std::pair<CommandAnswer, Clock::time_point>> answered = answer->get_future();
};

// `asked_at` before now: a page that held the change until the one before it was answered.
TimedCommand dispatch(testing::FrameFixture& fixture, const std::string& name, OrderedJson args,
                      std::optional<Clock::time_point> asked_at = std::nullopt) {
    TimedCommand command;
    const auto now = Clock::now();
    command.asked_at = asked_at.value_or(now);
    EXPECT_TRUE(fixture.dispatcher.dispatch(Invocation{
        .name = name,
        .args = std::move(args),
        .window_label = "main",
        .respond =
            [answer = command.answer](CommandAnswer value) {
                answer->set_value({std::move(value), Clock::now()});
            },
        .asked_ago = std::chrono::duration_cast<std::chrono::milliseconds>(now - command.asked_at),
    }));
    return command;
}

class ChangeWaitsTest : public ::testing::Test {
  protected:
    ChangeWaitsTest() {
        std::filesystem::create_directories(policy::policy_lock_path(fixture.env).parent_path());
        // The database and its tables exist before another process takes hold of it.
        EXPECT_TRUE(fixture.invoke("get_settings", OrderedJson::object()).value());
    }

    std::int64_t paused_until() {
        auto answer = fixture.invoke("get_settings", OrderedJson::object());
        return answer && *answer ? (**answer)["capturePausedUntil"].get<std::int64_t>() : -2;
    }

    bool policy_paused() {
        return policy::load_policy(fixture.env).collector_state.text() == "paused";
    }

    testing::FrameFixture fixture;
};

const char* hold_name(DatabaseHold how) {
    return how == DatabaseHold::exclusive ? "exclusive locking mode" : "write lock";
}

// Three pauses asked at once while another process keeps the database: the first waits for it
// once (open, checks and write lock together), the two behind it share that wait, and all are
// answered within about one busy timeout of their asking, with nothing changed.
TEST_F(ChangeWaitsTest, ChangesQueuedBehindAHeldDatabaseShareOneWait) {
    for (const DatabaseHold how : {DatabaseHold::write_lock, DatabaseHold::exclusive}) {
        SCOPED_TRACE(hold_name(how));
        std::vector<TimedCommand> pauses;
        {
            testing::WriteLockHoldingChild collector(TORLU_WRITE_LOCK_PROBE,
                                                     fixture.database.database_path(), 9s, how);
            for (int i = 0; i < 3; ++i) {
                pauses.push_back(dispatch(fixture, "set_capture_paused", {{"minutes", 60}}));
            }
            for (auto& pause : pauses) {
                pause.answered.wait();
            }
        }
        for (auto& pause : pauses) {
            auto [answer, answered_at] = pause.answered.get();
            EXPECT_FALSE(answer) << "a pause went through while the database was held";
            // One busy timeout (5 s) and a generous margin; a wait of its own each would answer
            // the second at 10 s or at the holder's end (9 s).
            EXPECT_LT(answered_at - pause.asked_at, 7500ms);
        }
        EXPECT_EQ(paused_until(), 0);
        EXPECT_FALSE(policy_paused());
    }
}

// What another process's hold of each kind looks like, for a change that meets it.
struct OutsideHold {
    const char* name;
    // The longest a change waits for such a hold.
    std::chrono::milliseconds bound;
    // Starts a hold for `hold` in another process.
    std::function<std::shared_ptr<void>(testing::FrameFixture&, std::chrono::milliseconds)> start;
};

const std::vector<OutsideHold>& outside_holds() {
    static const std::vector<OutsideHold> holds = {
        {"the policy file's lock", policy::kPolicyLockWait,
         [](testing::FrameFixture& fixture, std::chrono::milliseconds hold) {
             return std::static_pointer_cast<void>(std::make_shared<testing::LockHoldingChild>(
                 policy::policy_lock_path(fixture.env), hold));
         }},
        {"the database's write lock", std::chrono::milliseconds(store::kBusyTimeoutMs),
         [](testing::FrameFixture& fixture, std::chrono::milliseconds hold) {
             return std::static_pointer_cast<void>(std::make_shared<testing::WriteLockHoldingChild>(
                 TORLU_WRITE_LOCK_PROBE, fixture.database.database_path(), hold));
         }},
        // The change cannot even open the database: a wait given up there is no database that
        // cannot be opened, for which the policy file alone would take the change.
        {"the database in exclusive locking mode", std::chrono::milliseconds(store::kBusyTimeoutMs),
         [](testing::FrameFixture& fixture, std::chrono::milliseconds hold) {
             return std::static_pointer_cast<void>(std::make_shared<testing::WriteLockHoldingChild>(
                 TORLU_WRITE_LOCK_PROBE, fixture.database.database_path(), hold,
                 DatabaseHold::exclusive));
         }},
    };
    return holds;
}

// Another process's hold that lasts until the test lets go of it.
struct LastingHold {
    const char* name;
    std::chrono::milliseconds bound;
    // Starts the hold; calling what it returns ends it.
    std::function<std::function<void()>(testing::FrameFixture&)> start;
};

// Pauses asked 100 ms apart while another process keeps a hold, sent as a page sends the changes
// to one record: each once the one before it is answered, saying how long ago it was asked. Each
// is answered within about the bound of its own asking, not one bound after the one before it.
TEST_F(ChangeWaitsTest, ChangesHeldBackByThePageAreAnsweredWithinTheBoundOfTheirAsking) {
    const LastingHold holds[] = {
        {"the policy file's lock", policy::kPolicyLockWait,
         [](testing::FrameFixture& frame) -> std::function<void()> {
             auto holder =
                 std::make_shared<testing::LockHoldingChild>(policy::policy_lock_path(frame.env));
             return [holder] { holder->release(); };
         }},
        {"the database's write lock", std::chrono::milliseconds(store::kBusyTimeoutMs),
         [](testing::FrameFixture& frame) -> std::function<void()> {
             auto holder = std::make_shared<testing::WriteLockHoldingChild>(
                 TORLU_WRITE_LOCK_PROBE, frame.database.database_path(), 60s);
             return [holder] { holder->let_go(); };
         }},
    };
    for (const LastingHold& hold : holds) {
        SCOPED_TRACE(hold.name);
        const std::function<void()> let_go = hold.start(fixture);
        const Clock::time_point first_asked = Clock::now();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const Clock::time_point asked_at = first_asked + i * 100ms;
            std::this_thread::sleep_until(asked_at);
            TimedCommand pause =
                dispatch(fixture, "set_capture_paused", {{"minutes", 60}}, asked_at);
            auto [answer, answered_at] = pause.answered.get();
            EXPECT_FALSE(answer) << "a pause went through while the hold was kept";
            // The bound and a generous margin; counted from when the one before was answered,
            // the second would be answered about a bound late.
            EXPECT_LT(answered_at - asked_at, hold.bound + 1500ms);
        }
        let_go();
        EXPECT_EQ(paused_until(), 0);
        EXPECT_FALSE(policy_paused());
    }
}

// A pause asked while the app's own long change (a wipe of a large history) runs for longer than
// the bound, that then meets another process's short hold: the time behind the app's own change
// does not count, and the pause waits the hold out and goes through.
TEST_F(ChangeWaitsTest, AChangeBehindALongOwnChangeGetsItsOwnWaitForAnOutsideHold) {
    for (const OutsideHold& outside : outside_holds()) {
        SCOPED_TRACE(outside.name);
        ASSERT_TRUE(fixture.invoke("set_capture_paused", {{"minutes", 0}}).value());
        std::shared_ptr<void> holder;
        std::promise<void> own_change_started;
        std::thread own_change([&] {
            (void)fixture.context.changes->run_in_turn([&] {
                own_change_started.set_value();
                std::this_thread::sleep_for(outside.bound + 500ms);
                holder = outside.start(fixture, 1000ms);
            });
        });
        own_change_started.get_future().wait();
        TimedCommand pause = dispatch(fixture, "set_capture_paused", {{"minutes", 60}});
        auto [answer, answered_at] = pause.answered.get();
        own_change.join();
        holder.reset();
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(paused_until(), fixture.clock.now_unix() + 3600);
        EXPECT_TRUE(policy_paused());
    }
}

// Quitting while a change waits for another process's hold ends the wait at once: the change is
// refused with the reason, and nothing is changed.
TEST_F(ChangeWaitsTest, QuittingEndsAWaitForAnOutsideHoldAtOnce) {
    for (const OutsideHold& outside : outside_holds()) {
        SCOPED_TRACE(outside.name);
        fixture.state.shutting_down = false;
        std::shared_ptr<void> holder = outside.start(fixture, 4000ms);
        TimedCommand pause = dispatch(fixture, "set_capture_paused", {{"minutes", 60}});
        std::this_thread::sleep_for(300ms);
        const auto quit_at = Clock::now();
        fixture.state.shutting_down = true;
        auto [answer, answered_at] = pause.answered.get();
        ASSERT_FALSE(answer);
        EXPECT_THAT(answer.error(), ::testing::HasSubstr(std::string(kNotMadeAtQuit)));
        // Well before the holder lets go (4 s) or the wait's bound would end it.
        EXPECT_LT(answered_at - quit_at, 1500ms);
        holder.reset();
        fixture.state.shutting_down = false;
        EXPECT_EQ(paused_until(), 0);
        EXPECT_FALSE(policy_paused());
    }
}

// Who asks for the pause: a page, answered with the outcome, or the tray's menu, which hears
// nothing back.
struct PauseAsker {
    const char* name;
    // Asks for a pause of an hour; the future is ready once the pause is answered or done.
    std::function<std::shared_future<std::optional<CommandAnswer>>(testing::FrameFixture&)> ask;
};

const std::vector<PauseAsker>& pause_askers() {
    static const std::vector<PauseAsker> askers = {
        {"the Vault's Pause 1 Hour",
         [](testing::FrameFixture& fixture) {
             auto pause = std::make_shared<TimedCommand>(
                 dispatch(fixture, "set_capture_paused", {{"minutes", 60}}));
             return std::async(std::launch::async,
                               [pause]() -> std::optional<CommandAnswer> {
                                   return pause->answered.get().first;
                               })
                 .share();
         }},
        {"the tray's Pause for 1 hour",
         [](testing::FrameFixture& fixture) {
             tray_menu_handler(fixture.context, "tray_pause_1h");
             // A turn behind it comes once the pause is done (or dropped).
             return std::async(std::launch::async,
                               [&fixture]() -> std::optional<CommandAnswer> {
                                   (void)fixture.wait_for_queued_changes();
                                   return std::nullopt;
                               })
                 .share();
         }},
    };
    return askers;
}

// Another process keeps the database in exclusive locking mode from before the start, as a busy
// collector can, so the program has never opened it. A pause, then Live a moment later, then
// quit: the pause gives up its wait for the database at quit, which is no database that cannot be
// opened (where the policy file alone would take the pause), and Live never starts. The policy
// file, the settings row, the `sync_state` key, the tray and the pages stay as they were, so the
// next start shows the user's state and no pause that never ends.
TEST(ChangesGivenUpAtQuit, APauseChangesNothingAndLiveBehindItIsDropped) {
    for (const PauseAsker& asker : pause_askers()) {
        SCOPED_TRACE(asker.name);
        testing::FrameFixture fixture;
        // The database as an earlier run left it.
        store::Database earlier_run(fixture.env);
        ASSERT_TRUE(earlier_run.open());
        const std::filesystem::path policy_file = policy::policy_path(fixture.env);
        const std::string file_before = platform::read_file(policy_file).value_or("<no file>");
        const std::string rows_before = testing::collector_rows_text(earlier_run);
        {
            testing::WriteLockHoldingChild collector(TORLU_WRITE_LOCK_PROBE,
                                                     fixture.database.database_path(), 9s,
                                                     DatabaseHold::exclusive);
            auto paused = asker.ask(fixture);
            std::this_thread::sleep_for(300ms);
            TimedCommand live = dispatch(fixture, "set_collector_state", {{"state", "live"}});
            std::this_thread::sleep_for(300ms);
            const auto quit_at = Clock::now();
            fixture.state.shutting_down = true;
            const auto pause_answer = paused.get();
            const auto pause_done_at = Clock::now();
            auto [live_answer, live_answered_at] = live.answered.get();
            // At once, not at the end of the pause's wait for the database (5 s from its asking).
            EXPECT_LT(pause_done_at - quit_at, 1500ms);
            EXPECT_LT(live_answered_at - quit_at, 1500ms);
            if (pause_answer) {
                ASSERT_FALSE(*pause_answer);
                EXPECT_EQ(pause_answer->error(), kNotMadeAtQuit);
            }
            EXPECT_FALSE(live_answer) << "Live was made after quit began";
            collector.let_go();
        }
        EXPECT_EQ(platform::read_file(policy_file).value_or("<no file>"), file_before);
        EXPECT_EQ(testing::collector_rows_text(earlier_run), rows_before);
        // Neither the tray nor the pages heard of a change.
        for (const std::string& line : fixture.take_log()) {
            EXPECT_EQ(line.find("\"tray\""), std::string::npos) << line;
            EXPECT_EQ(line.find("\"event\""), std::string::npos) << line;
        }
    }
}

}  // namespace
}  // namespace torlu
