#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "commands_fixture.h"
#include "frame/commands/guarded_answer.h"
#include "frame/commands/worker_pool.h"

namespace torlu {
namespace {

TEST(WorkerPool, RunsWorkOffTheCallingThread) {
    std::promise<std::thread::id> ran_on;
    {
        commands::WorkerPool pool(2);
        pool.submit(
            {.run = [&] { ran_on.set_value(std::this_thread::get_id()); }, .abandon = [] {}});
        EXPECT_NE(ran_on.get_future().get(), std::this_thread::get_id());
    }
}

TEST(WorkerPool, WorkNotStartedAtShutdownIsAbandonedNotDropped) {
    std::atomic<int> ran = 0;
    std::atomic<int> abandoned = 0;
    {
        commands::WorkerPool pool(0);  // no thread ever picks the work up
        for (int i = 0; i < 3; ++i) {
            pool.submit({.run = [&] { ++ran; }, .abandon = [&] { ++abandoned; }});
        }
    }
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(abandoned, 3);
}

TEST(WorkerPool, DestructionWaitsForRunningWork) {
    std::atomic<bool> finished = false;
    std::promise<void> started;
    {
        commands::WorkerPool pool(1);
        pool.submit({.run =
                         [&] {
                             started.set_value();
                             std::this_thread::sleep_for(std::chrono::milliseconds(20));
                             finished = true;
                         },
                     .abandon = [] {}});
        started.get_future().wait();
    }
    EXPECT_TRUE(finished);
}

TEST(SignInCommands, ManyAtOnceAreEachAnsweredOnce) {
    testing::FrameFixture fixture;
    std::vector<std::future<CommandAnswer>> answers;
    std::vector<std::promise<CommandAnswer>> promises(12);
    std::atomic<int> count = 0;
    for (auto& promise : promises) {
        answers.push_back(promise.get_future());
        ASSERT_TRUE(fixture.dispatcher.dispatch(Invocation{
            .name = "start_browser_login",
            .args = OrderedJson{{"provider", "google"}},
            .window_label = "main",
            .respond =
                [&promise, &count](CommandAnswer answer) {
                    ++count;
                    promise.set_value(std::move(answer));
                },
        }));
    }
    for (auto& answer : answers) {
        auto value = answer.get();
        ASSERT_FALSE(value);
        EXPECT_EQ(value.error(), "TORLU: start_browser_login is not built yet");
    }
    EXPECT_EQ(count, 12);
}

TEST(GuardedAnswer, WorkThatThrowsAnswersTheFailureText) {
    auto thrown = commands::answer_or("TORLU pairing was interrupted", []() -> CommandAnswer {
        throw std::runtime_error("worker gave up");
    });
    ASSERT_FALSE(thrown);
    EXPECT_EQ(thrown.error(), "TORLU pairing was interrupted");

    auto answered = commands::answer_or("unused", [] { return CommandAnswer(OrderedJson(3)); });
    ASSERT_TRUE(answered);
    EXPECT_EQ(*answered, OrderedJson(3));
}

}  // namespace
}  // namespace torlu
