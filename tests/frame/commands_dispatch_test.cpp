#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

#include "commands_fixture.h"
#include "records/json.h"

namespace torlu {
namespace {

using testing::FrameFixture;

std::string outcome_of(const CommandAnswer& answer) {
    return answer ? std::string("ok") : answer.error();
}

// Dispatches without waiting; the answer is recorded in the operation log, behind whatever the
// command did before answering, and handed to the future.
std::future<CommandAnswer> dispatch_logged(FrameFixture& fixture, const std::string& name,
                                           OrderedJson args) {
    auto answer = std::make_shared<std::promise<CommandAnswer>>();
    auto answered = answer->get_future();
    headless::OperationLog& log = fixture.log;
    EXPECT_TRUE(fixture.dispatcher.dispatch(Invocation{
        .name = name,
        .args = std::move(args),
        .window_label = "main",
        .respond =
            [answer, &log](CommandAnswer value) {
                log.record(OrderedJson{{"answer", outcome_of(value)}});
                answer->set_value(std::move(value));
            },
    }));
    return answered;
}

struct PlacementCase {
    const char* name;
    const char* args;
    bool on_calling_thread;
};

// The window commands move Qt's windows, which belong to the calling (UI) thread; every command
// that reaches the database, the policy file or the opener does its work, and so raises its
// events, on a worker.
TEST(CommandDispatch, OnlyWindowCommandsRunOnTheCallingThread) {
    const PlacementCase cases[] = {
        {"open_main_window", R"({"route":"brief"})", true},
        {"open_spotlight_window", "{}", true},
        {"window_minimize", "{}", true},
        {"set_capture_paused", R"({"minutes":60})", false},
        {"set_collector_state", R"({"state":"live"})", false},
    };
    for (const auto& c : cases) {
        FrameFixture fixture;
        const auto caller = std::this_thread::get_id();
        auto answer = fixture.invoke(c.name, OrderedJson::parse(c.args));
        ASSERT_TRUE(answer && *answer) << c.name << ": " << (answer ? answer->error() : "");
        ASSERT_FALSE(fixture.entry_threads.empty()) << c.name << " left no effect to look at";
        for (const auto& thread : fixture.entry_threads) {
            EXPECT_EQ(thread == caller, c.on_calling_thread) << c.name;
        }
    }
}

// A page hears a command's events (and sees its windows move) before its answer, whichever
// thread the command ran on.
TEST(CommandDispatch, EffectsComeBeforeTheAnswerOnEitherThread) {
    for (const char* name : {"set_capture_paused", "open_main_window"}) {
        FrameFixture fixture;
        const OrderedJson args = std::string(name) == "open_main_window"
                                     ? OrderedJson{{"route", "privacy"}}
                                     : OrderedJson{{"minutes", 60}};
        ASSERT_TRUE(dispatch_logged(fixture, name, args).get()) << name;
        const auto lines = fixture.take_log();
        ASSERT_GE(lines.size(), 2u) << name;
        EXPECT_EQ(lines.back(), R"({"answer":"ok"})") << name;
        EXPECT_EQ(std::ranges::count(lines, std::string(R"({"answer":"ok"})")), 1) << name;
        EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& line) {
            return line.starts_with(R"({"event":)");
        })) << name;
    }
}

// The collector holds the database's write lock; a write waits out the busy timeout on its
// worker, and the page's other commands answer meanwhile.
TEST(CommandDispatch, ACommandWaitingOnALockedDatabaseHoldsUpNoOther) {
    FrameFixture fixture;
    ASSERT_TRUE(fixture.invoke("get_privacy_stats", OrderedJson::object()).value());

    auto collector = fixture.database.open();
    ASSERT_TRUE(collector);
    ASSERT_TRUE(collector->execute_batch("BEGIN IMMEDIATE"));
    auto snooze = dispatch_logged(fixture, "snooze_thread",
                                  OrderedJson{{"threadId", "thread-a"}, {"hours", 2}});

    const auto stats = fixture.invoke("get_privacy_stats", OrderedJson::object());
    ASSERT_TRUE(stats && *stats) << (stats ? stats->error() : "");
    const auto policy = fixture.invoke("get_vault_policy", OrderedJson::object());
    ASSERT_TRUE(policy && *policy) << (policy ? policy->error() : "");
    EXPECT_EQ(snooze.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the snooze could not have finished while the lock was held";

    ASSERT_TRUE(collector->execute_batch("COMMIT"));
    const auto snoozed = snooze.get();
    EXPECT_TRUE(snoozed) << snoozed.error();
}

// What the page hears when a command on a worker ends without a result.
TEST(CommandDispatch, CommandsLeftAtShutdownAreAnsweredOnce) {
    std::vector<std::future<CommandAnswer>> answers;
    {
        FrameFixture fixture;
        auto collector = fixture.database.open();
        ASSERT_TRUE(collector);
        ASSERT_TRUE(collector->execute_batch("BEGIN IMMEDIATE"));
        // More writes than workers: some wait on the lock, the rest have not started when the
        // dispatcher goes.
        for (int i = 0; i < 10; ++i) {
            answers.push_back(dispatch_logged(fixture, "snooze_thread",
                                              OrderedJson{{"threadId", "t"}, {"hours", 1}}));
        }
        ASSERT_TRUE(collector->execute_batch("COMMIT"));
    }
    for (auto& answer : answers) {
        const auto value = answer.get();
        if (!value) {
            EXPECT_EQ(value.error(), "TORLU could not finish snooze_thread");
        }
    }
}

}  // namespace
}  // namespace torlu
