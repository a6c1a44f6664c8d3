#include "platform/posix/child_reaper.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/posix/child_process.h"

namespace torlu::platform {
namespace {

using std::chrono::milliseconds;

// A shell child that runs `script`, its output nowhere.
pid_t start(const std::string& script) {
    const auto child = spawn_quietly({"/bin/sh", "-c", script});
    EXPECT_TRUE(child) << script;
    return child.value_or(-1);
}

// Whether `pid` is gone for good: no process and no zombie left to reap.
bool reaped(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD;
}

struct EndCase {
    const char* script;
    bool exited;  // else stopped by a signal
    int code;     // the exit status or the signal
};

TEST(ChildReaper, AnswersEachChildsEndWithItsStatus) {
    const EndCase cases[] = {
        {"exit 0", true, 0},
        {"exit 4", true, 4},
        {"sleep 0.2; exit 3", true, 3},
        {"kill -TERM $$", false, SIGTERM},
    };
    ChildReaper reaper;
    std::vector<std::pair<pid_t, std::future<ChildReaper::Outcome>>> watched;
    for (const EndCase& c : cases) {
        const pid_t pid = start(c.script);
        auto answer = reaper.watch(pid, std::chrono::seconds(30));
        ASSERT_TRUE(answer) << c.script;
        watched.emplace_back(pid, std::move(*answer));
    }
    for (std::size_t index = 0; index < watched.size(); ++index) {
        const EndCase& c = cases[index];
        const ChildReaper::Outcome outcome = watched[index].second.get();
        ASSERT_TRUE(outcome) << c.script << ": " << outcome.error();
        ASSERT_TRUE(*outcome) << c.script << " counted as still running";
        const int status = **outcome;
        if (c.exited) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.code) << c.script;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.code) << c.script;
        }
        EXPECT_TRUE(reaped(watched[index].first)) << c.script;
    }
    EXPECT_EQ(reaper.watched(), 0u);
}

// Many children that outlive their limit: every caller hears so once its own limit passed, and
// the one reaper thread reaps each child when it ends later.
TEST(ChildReaper, ChildrenThatOutliveTheirLimitAreAnsweredThenReapedLater) {
    ChildReaper reaper;
    std::vector<pid_t> pids;
    std::vector<std::future<ChildReaper::Outcome>> answers;
    for (int index = 0; index < 12; ++index) {
        pids.push_back(start("sleep 1"));
        auto answer = reaper.watch(pids.back(), milliseconds(100));
        ASSERT_TRUE(answer);
        answers.push_back(std::move(*answer));
    }
    for (auto& answer : answers) {
        const ChildReaper::Outcome outcome = answer.get();
        ASSERT_TRUE(outcome) << outcome.error();
        EXPECT_EQ(*outcome, std::nullopt);
    }
    for (int tries = 0; tries < 1000 && reaper.watched() > 0; ++tries) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_EQ(reaper.watched(), 0u);
    for (const pid_t pid : pids) {
        EXPECT_TRUE(reaped(pid));
    }
}

TEST(ChildReaper, APidThatIsNoChildIsAnErrorAndAWaiterLeftAtTheEndHearsStillRunning) {
    ChildReaper reaper;
    auto stranger = reaper.watch(1, std::chrono::seconds(30));  // init: never our child
    ASSERT_TRUE(stranger);
    const ChildReaper::Outcome outcome = stranger->get();
    ASSERT_FALSE(outcome);
    EXPECT_NE(outcome.error().find("(os error 10)"), std::string::npos) << outcome.error();

    const pid_t pid = start("sleep 0.5");
    std::future<ChildReaper::Outcome> left;
    {
        ChildReaper short_lived;
        auto answer = short_lived.watch(pid, std::chrono::seconds(30));
        ASSERT_TRUE(answer);
        left = std::move(*answer);
    }
    EXPECT_EQ(left.get(), ChildReaper::Outcome(std::nullopt));
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);  // still ours to reap
}

// Context switches of every thread of this process but the calling one: each is a wake-up.
long wake_ups_of_other_threads() {
    long total = 0;
    const std::string own = std::to_string(::gettid());
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == own) {
            continue;
        }
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            // voluntary_ctxt_switches and nonvoluntary_ctxt_switches
            if (const auto at = line.find("ctxt_switches:"); at != std::string::npos) {
                total += std::stol(line.substr(at + 14));
            }
        }
    }
    return total;
}

// An opener that stays open for as long as the program it started (xdg-open in a desktop
// without an opener of its own) must not keep the reaper waking while it waits.
TEST(ChildReaper, AChildThatOutlivesItsAnswerCostsNoWakeUps) {
    ChildReaper reaper;
    const pid_t pid = start("sleep 30");
    auto answer = reaper.watch(pid, milliseconds(50));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->get(), ChildReaper::Outcome(std::nullopt));

    const long before = wake_ups_of_other_threads();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LE(wake_ups_of_other_threads() - before, 3);

    ::kill(pid, SIGKILL);
    for (int tries = 0; tries < 1000 && reaper.watched() > 0; ++tries) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_EQ(reaper.watched(), 0u);
    EXPECT_TRUE(reaped(pid));
}

// Without process descriptors (a kernel that has none, or a process out of descriptors), a child
// is still answered and reaped, looked at after naps that grow once its caller has the answer.
TEST(ChildReaper, AChildWithoutAProcessDescriptorIsStillAnsweredAndReaped) {
    ChildReaper reaper([](pid_t) { return -1; });
    const pid_t quick = start("sleep 0.2; exit 5");
    const pid_t slow = start("sleep 2");
    auto quick_answer = reaper.watch(quick, std::chrono::seconds(30));
    auto slow_answer = reaper.watch(slow, milliseconds(100));
    ASSERT_TRUE(quick_answer && slow_answer);

    const ChildReaper::Outcome quick_end = quick_answer->get();
    ASSERT_TRUE(quick_end && *quick_end);
    EXPECT_TRUE(WIFEXITED(**quick_end) && WEXITSTATUS(**quick_end) == 5);
    EXPECT_EQ(slow_answer->get(), ChildReaper::Outcome(std::nullopt));

    const long before = wake_ups_of_other_threads();
    std::this_thread::sleep_for(milliseconds(1000));
    EXPECT_LT(wake_ups_of_other_threads() - before, 20);  // against 100 a second at 10 ms naps

    for (int tries = 0; tries < 500 && reaper.watched() > 0; ++tries) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_EQ(reaper.watched(), 0u);
    EXPECT_TRUE(reaped(slow));
}

}  // namespace
}  // namespace torlu::platform
