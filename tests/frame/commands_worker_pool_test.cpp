/*
 * Tests `commands::WorkerPool` and the guarded answers that the sign-in commands depend on. Each
 * submitted work item carries a `run` and an `abandon` callback. An accepted item is expected to
 * have exactly one of them called: `run` on a pool thread, or `abandon` when the pool is destroyed
 * before the item starts. Thread start-up is injectable, so a failed start can be shown to refuse
 * the work with its reason. The last tests flood the dispatcher with sign-ins and check that
 * `answer_or` turns a thrown exception into the given failure text.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "commands_fixture.h"
#include "frame/commands/guarded_answer.h"
#include "frame/commands/worker_pool.h"
#include "records/json.h"

namespace torlu {
namespace {

TEST(WorkerPool, RunsWorkOffTheCallingThread) {
    std::promise<std::thread::id> ran_on;
    {
        // The inner block destroys the pool before `ran_on` goes out of scope.
        commands::WorkerPool pool(2);
        EXPECT_TRUE(pool.submit(
            {.run = [&] { ran_on.set_value(std::this_thread::get_id()); }, .abandon = [] {}}));
        // `get` blocks until the work has run, then compares the pool thread's id with the test
        // thread's.
        EXPECT_NE(ran_on.get_future().get(), std::this_thread::get_id());
    }
}

TEST(WorkerPool, WorkNotStartedAtShutdownIsAbandonedNotDropped) {
    std::atomic<int> ran = 0;
    std::atomic<int> abandoned = 0;
    {
        // With zero threads every submit is still accepted, and the three items stay queued until
        // destruction.
        commands::WorkerPool pool(0);  // no thread ever picks the work up
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(pool.submit({.run = [&] { ++ran; }, .abandon = [&] { ++abandoned; }}));
        }
    }
    EXPECT_EQ(ran, 0);
    // Destruction called `abandon` once for each unstarted item, and `run` never.
    EXPECT_EQ(abandoned, 3);
}

TEST(WorkerPool, DestructionWaitsForRunningWork) {
    std::atomic<bool> finished = false;
    std::promise<void> started;
    {
        commands::WorkerPool pool(1);
        EXPECT_TRUE(pool.submit({.run =
                                     [&] {
                                         started.set_value();
                                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                         finished = true;
                                     },
                                 .abandon = [] {}}));
        // Waiting on `started` ensures the work is running, not queued, when the destructor
        // begins.
        started.get_future().wait();
    }
    // The 20 ms sleep means `finished` is set late, so a destructor that returned without joining
    // would leave it false here.
    EXPECT_TRUE(finished);
}

TEST(WorkerPool, NewWorkDoesNotQueueBehindRunningWorkWhileThreadsAreLeft) {
    std::atomic<bool> first_saw_second = false;
    {
        commands::WorkerPool pool(2);
        // One thread that has gone back to waiting for work.
        std::promise<void> warmed;
        EXPECT_TRUE(pool.submit({.run = [&] { warmed.set_value(); }, .abandon = [] {}}));
        warmed.get_future().wait();
        // The pause gives the warmed thread time to return to waiting, so exactly one thread sits
        // idle before the next two submits.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

        // The first task holds its thread until the second one has run (a sign-in waiting on
        // the network); the second must get a thread of its own.
        std::promise<void> second_ran;
        // Shared so the first task's lambda can hold its own copy of the future.
        std::shared_future<void> second = second_ran.get_future().share();
        std::promise<void> first_done;
        EXPECT_TRUE(pool.submit({.run =
                                     [&first_saw_second, &first_done, second] {
                                         // If the second task were queued behind the first on the
                                         // same thread, this wait would time out after 3 s and
                                         // record false.
                                         first_saw_second =
                                             second.wait_for(std::chrono::seconds(3)) ==
                                             std::future_status::ready;
                                         first_done.set_value();
                                     },
                                 .abandon = [] {}}));
        EXPECT_TRUE(
            pool.submit({.run = [&second_ran] { second_ran.set_value(); }, .abandon = [] {}}));
        first_done.get_future().wait();
    }
    EXPECT_TRUE(first_saw_second);
}

// A thread that cannot start (no memory for its stack, or the system's limit of threads reached)
// once ended the process from inside `submit`. The work is refused with the reason, neither run
// nor abandoned later, and the next work starts a thread as usual.
TEST(WorkerPool, WorkThatCannotGetAThreadIsRefusedWithTheReason) {
    // A thread starter that fails on its first call only and uses the real system start
    // afterwards; `starts` counts every attempt.
    int starts = 0;
    auto fails_first =
        [&starts](std::function<void()> work) -> std::expected<std::thread, std::string> {
        if (++starts == 1) {
            return std::unexpected(std::string("Resource temporarily unavailable"));
        }
        return commands::start_system_thread(std::move(work));
    };
    std::atomic<int> ran = 0;
    std::atomic<int> abandoned = 0;
    std::promise<void> second_ran;
    {
        commands::WorkerPool pool(1, fails_first);
        auto refused = pool.submit({.run = [&] { ++ran; }, .abandon = [&] { ++abandoned; }});
        // `submit` returns an `expected`, and the starter's error text is passed through
        // unchanged.
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), "Resource temporarily unavailable");
        EXPECT_TRUE(pool.submit({.run =
                                     [&] {
                                         ++ran;
                                         second_ran.set_value();
                                     },
                                 .abandon = [&] { ++abandoned; }}));
        second_ran.get_future().wait();
    }
    // Two start attempts were made: the refused one and the one that succeeded.
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(ran, 1);
    // The refused work was never run, and was not abandoned at destruction either.
    EXPECT_EQ(abandoned, 0);
}

TEST(SignInCommands, ManyAtOnceAreEachAnsweredOnce) {
    testing::FrameFixture fixture;
    std::vector<std::future<CommandAnswer>> answers;
    // Sized up front so the references captured by each `respond` stay valid while the answers
    // arrive.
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
        // Every answer is a failure, since this context has no random source for the sign-in's
        // secrets.
        ASSERT_FALSE(value);
        // This context has no random source for the sign-in's secrets.
        EXPECT_EQ(value.error(), "Could not create a secure pairing challenge");
    }
    // Twelve answers for twelve dispatches: none lost and none doubled.
    EXPECT_EQ(count, 12);
}

TEST(GuardedAnswer, WorkThatThrowsAnswersTheFailureText) {
    // When the work throws, the thrown message is dropped and the given fallback text becomes the
    // answer.
    auto thrown = commands::answer_or("TORLU pairing was interrupted", []() -> CommandAnswer {
        throw std::runtime_error("worker gave up");
    });
    ASSERT_FALSE(thrown);
    EXPECT_EQ(thrown.error(), "TORLU pairing was interrupted");

    // When the work returns normally, its answer passes through untouched and the fallback text
    // goes unused.
    auto answered = commands::answer_or("unused", [] { return CommandAnswer(OrderedJson(3)); });
    ASSERT_TRUE(answered);
    EXPECT_EQ(*answered, OrderedJson(3));
}

}  // namespace
}  // namespace torlu
