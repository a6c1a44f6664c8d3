/*
 * Tests the single-instance claim, the launch handover it carries, and the large-stack thread
 * helper. The handover tests pass an InstanceHandover through encode_handover and decode_handover,
 * and check that truncated, extended or oversized bytes are refused. The SingleInstance fixture
 * points XDG_RUNTIME_DIR at a fresh temporary folder, which holds the claim folder
 * "zz.test.torlu". A claim either returns a primary, whose start() begins receiving handovers, or
 * returns a null primary once its launch has been passed to the holder.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "platform/big_stack_thread.h"
#include "platform/fake/fake_environment.h"
#include "platform/instance_handover.h"
#include "support/temp_dir.h"

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The arguments include an empty text, an embedded NUL (built with an explicit length of 10) and
// UTF-8 bytes, and the folder contains a space; each must come back byte for byte.
TEST(InstanceHandover, RoundTripsAnyTexts) {
    const InstanceHandover handover{
        {"/usr/bin/torlu", "", "orvane-torlu://auth/callback?code=a&state=b",
         std::string("nul\0inside", 10), "caf\xC3\xA9"},
        "/home/ann/work folder"};
    EXPECT_EQ(decode_handover(encode_handover(handover)), handover);
    EXPECT_EQ(decode_handover(encode_handover({})), InstanceHandover{});
}

TEST(InstanceHandover, MalformedBytesAreRefused) {
    const std::string valid = encode_handover({{"/usr/bin/torlu", "x"}, "/tmp"});
    EXPECT_FALSE(decode_handover(""));
    // Keeps everything after the first 16 bytes and puts a different header in front, so the
    // decoder must check the header itself.
    EXPECT_FALSE(decode_handover("TORLU-HANDOVER-2" + valid.substr(16)));
    // Every strict prefix is refused, from the empty one up to one byte short.
    for (std::size_t cut = 0; cut < valid.size(); ++cut) {
        EXPECT_FALSE(decode_handover(valid.substr(0, cut))) << "cut at " << cut;
    }
    EXPECT_FALSE(decode_handover(valid + "x"));
    // An argument count far beyond the bytes that follow.
    std::string huge_count = encode_handover({{}, ""});
    // Overwrites the final four bytes with 0xFF each.
    huge_count.replace(huge_count.size() - 4, 4, "\xFF\xFF\xFF\xFF");
    EXPECT_FALSE(decode_handover(huge_count));
    // One byte over kMaxHandoverBytes is refused whatever it holds.
    EXPECT_FALSE(decode_handover(std::string(kMaxHandoverBytes + 1, 'x')));
}

class SingleInstance : public ::testing::Test {
  protected:
    // Each test gets its own runtime folder, so claims from different tests never meet.
    SingleInstance() { env.set("XDG_RUNTIME_DIR", dir.path().string()); }

    fs::path folder() const { return dir / "zz.test.torlu"; }

    testing::TempDir dir;
    FakeEnvironment env;
};

TEST_F(SingleInstance, ASecondClaimHandsItsLaunchToTheFirst) {
    auto first = claim_single_instance(env, "zz.test.torlu", {});
    ASSERT_TRUE(first && first->primary) << (first ? "" : first.error().text);
    // The claim folder is created with owner-only permissions (0700).
    EXPECT_EQ(fs::status(folder()).permissions() & fs::perms::all, fs::perms::owner_all);

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<InstanceHandover> handed;
    // The callback can run on another thread, so the mutex and condition variable guard handed.
    first->primary->start([&](InstanceHandover handover) {
        std::lock_guard hold(mutex);
        handed.push_back(std::move(handover));
        arrived.notify_all();
    });

    const InstanceHandover launch{{"/usr/bin/torlu", "orvane-torlu://auth/x"}, "/home/ann"};
    // Two claims in a row each hand over and return without a primary; both handovers must arrive.
    for (int i = 0; i < 2; ++i) {
        auto second = claim_single_instance(env, "zz.test.torlu", launch);
        ASSERT_TRUE(second) << second.error().text;
        EXPECT_EQ(second->primary, nullptr);
    }
    std::unique_lock hold(mutex);
    // Waits up to 5s; the predicate also covers spurious wakeups.
    ASSERT_TRUE(arrived.wait_for(hold, 5s, [&] { return handed.size() == 2; }));
    EXPECT_EQ(handed[0], launch);
}

// The inner scope destroys the first claim, which frees its lock.
TEST_F(SingleInstance, TheClaimIsFreeAgainOnceTheFirstEnds) {
    {
        auto first = claim_single_instance(env, "zz.test.torlu", {});
        ASSERT_TRUE(first && first->primary);
    }
    // The socket of the ended instance is gone or stale; the lock decides.
    auto again = claim_single_instance(env, "zz.test.torlu", {});
    ASSERT_TRUE(again && again->primary) << (again ? "" : again.error().text);
}

TEST_F(SingleInstance, HandoversWaitUntilTheFirstStartsListening) {
    auto first = claim_single_instance(env, "zz.test.torlu", {});
    ASSERT_TRUE(first && first->primary);
    // start() comes 200ms late; the second claim, allowed 3s, must wait instead of failing.
    std::thread late_start([&] {
        std::this_thread::sleep_for(200ms);
        first->primary->start([](InstanceHandover) {});
    });
    auto second = claim_single_instance(env, "zz.test.torlu", {{"x"}, "/"}, 3s);
    late_start.join();
    ASSERT_TRUE(second) << second.error().text;
    EXPECT_EQ(second->primary, nullptr);
}

TEST_F(SingleInstance, AHolderThatDoesNotAnswerIsReported) {
    // Another process holds the lock but never listens.
    fs::create_directories(folder());
    fs::permissions(folder(), fs::perms::owner_all);
    // Simulates another holder by taking the instance.lock file with flock and never opening a
    // socket.
    const int lock = ::open((folder() / "instance.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    // The 200ms limit runs out while the lock is still held, so the claim reports NoAnswer.
    auto claim = claim_single_instance(env, "zz.test.torlu", {}, 200ms);
    ::close(lock);
    ASSERT_FALSE(claim);
    EXPECT_EQ(claim.error().kind, InstanceClaimError::Kind::NoAnswer);
}

TEST_F(SingleInstance, TheFolderMustBeAPrivateFolder) {
    fs::create_directories(folder());
    // A folder that others can enter is tightened back to owner-only by the claim.
    fs::permissions(folder(), fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    auto claim = claim_single_instance(env, "zz.test.torlu", {});
    ASSERT_TRUE(claim && claim->primary);
    EXPECT_EQ(fs::status(folder()).permissions() & fs::perms::all, fs::perms::owner_all)
        << "a folder of ours that others could enter is closed first";
    // Releases the primary before the folder is replaced with a symlink.
    claim->primary.reset();

    fs::remove_all(folder());
    fs::create_directories(dir / "elsewhere");
    // The claim folder now leads elsewhere through a link, which the claim refuses as Unavailable.
    fs::create_directory_symlink(dir / "elsewhere", folder());
    auto through_link = claim_single_instance(env, "zz.test.torlu", {});
    ASSERT_FALSE(through_link);
    EXPECT_EQ(through_link.error().kind, InstanceClaimError::Kind::Unavailable);
}

TEST(BigStackThread, RunsTheWorkWithTheStackItAskedFor) {
    std::size_t stack = 0;
    const auto ran = run_on_thread_with_stack(8 * 1024 * 1024, [&] {
        pthread_attr_t attributes;
        // pthread_getattr_np reads the attributes of the running thread, so stack holds the size
        // actually given to it.
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
    });
    ASSERT_TRUE(ran);
    // The check is GE because the system may round the stack size up.
    EXPECT_GE(stack, 8u * 1024 * 1024);
}

TEST(BigStackThread, FailuresInsideReachTheCaller) {
    // An exception thrown inside the work is rethrown in the caller.
    EXPECT_THROW((void)run_on_thread_with_stack(1 << 20, [] { throw std::runtime_error("x"); }),
                 std::runtime_error);
    // A 1-byte stack is below the system minimum, so the request fails with an error text and the
    // work never runs.
    const auto refused = run_on_thread_with_stack(1, [] {});
    ASSERT_FALSE(refused) << "a stack below the system minimum cannot be set";
    EXPECT_NE(refused.error().find("os error"), std::string::npos);
}

}  // namespace
}  // namespace torlu::platform
