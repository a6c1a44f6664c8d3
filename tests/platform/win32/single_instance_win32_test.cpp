/*
 * Tests the Windows single-instance claim. While one claim is held for an identifier, a second
 * claim becomes a secondary that passes its arguments and working directory to the primary through
 * the pipe. Once the primary is destroyed, the next claim becomes primary again. Identifiers carry
 * the process id, so separate test runs never share a name.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/fake/fake_environment.h"
#include "platform/single_instance.h"

namespace torlu::platform {
namespace {

using namespace std::chrono_literals;

// The named mutex marks the running instance for every claim, in this process too, so a second
// claim here behaves like a second launch and hands over through the pipe.
TEST(SingleInstanceWin32, ASecondLaunchHandsItsArgumentsToTheFirst) {
    const FakeEnvironment env;
    const std::string identifier = "zz.orvane.torlu-test-" + std::to_string(GetCurrentProcessId());
    auto first = claim_single_instance(env, identifier, {{"torlu.exe"}, "C:\\"}, 5s);
    ASSERT_TRUE(first) << first.error().text;
    ASSERT_TRUE(first->primary);

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<InstanceHandover> received;
    // The callback runs on another thread, so the vector is guarded by the mutex, and the waiter
    // is woken after each push.
    first->primary->start([&](InstanceHandover handover) {
        std::lock_guard lock(mutex);
        received.push_back(std::move(handover));
        arrived.notify_all();
    });

    // The arguments include a URL and non-ASCII UTF-8 bytes, so equality checks that the pipe
    // carries the text unchanged.
    const InstanceHandover launch{{"torlu.exe", "orvane-torlu://auth/callback?code=x", "\xC3\xA9"},
                                  "C:\\Users\\u"};
    auto second = claim_single_instance(env, identifier, launch, 5s);
    ASSERT_TRUE(second) << second.error().text;
    EXPECT_FALSE(second->primary);
    std::unique_lock lock(mutex);
    // The predicate handles both a spurious wakeup and a notify that came before the wait. The
    // assertion fails if nothing arrives within ten seconds.
    ASSERT_TRUE(arrived.wait_for(lock, 10s, [&] { return !received.empty(); }));
    EXPECT_EQ(received.front(), launch);
}

TEST(SingleInstanceWin32, AfterTheFirstEndsTheNextClaimIsTheInstance) {
    const FakeEnvironment env;
    const std::string identifier = "zz.orvane.torlu-again-" + std::to_string(GetCurrentProcessId());
    {
        auto first = claim_single_instance(env, identifier, {{"torlu.exe"}, "C:\\"}, 1s);
        ASSERT_TRUE(first && first->primary);
    }
    auto next = claim_single_instance(env, identifier, {{"torlu.exe"}, "C:\\"}, 1s);
    ASSERT_TRUE(next) << next.error().text;
    EXPECT_TRUE(next->primary);
}

}  // namespace
}  // namespace torlu::platform
