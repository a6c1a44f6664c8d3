// Commands answered in a forked child whose address space can grow by only so much, with the
// memory reserve kept as the programs keep it: each ends in an answer (its result or an error
// text), never in an abort, and a change says what became of the file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include "../commands_fixture.h"
#include "frame/commands/change_lane.h"
#include "frame/commands/command_glue.h"
#include "frame/commands/guarded_answer.h"
#include "platform/file_replace.h"
#include "platform/memory_reserve.h"
#include "policy/policy_file.h"
#include "records/json.h"
#include "records/json_form.h"
#include "store/settings_row.h"
#include "support/comes_true_within.h"
#include "support/memory_limited_child.h"
#include "support/policy_of_size.h"

namespace torlu {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// A list of texts grown until memory runs out. Its slots are taken at the start, so the failure
// comes when almost nothing is left: nlohmann's own teardown of the list asked for a list of 16
// bytes an element, which ended the process inside a destructor. Texts of a kilobyte keep that
// list well inside the reserve, however much memory this process had left free before the test.
CommandAnswer build_until_memory_runs_out() {
    OrderedJson list = OrderedJson::array();
    list.get_ref<OrderedJson::array_t&>().reserve(std::size_t{1} << 18);
    while (true) {
        list.push_back(std::string(1000, 'x'));
    }
}

TEST(AnswerUnderAMemoryLimit, AValueHalfBuiltWhenMemoryRanOutIsFreedAndAnsweredAsAnError) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    const testing::LimitedRun run = testing::run_with_memory_headroom(24 * kMiB, [] {
        platform::keep_memory_reserve();
        const CommandAnswer answer =
            commands::answer_or("TORLU could not finish the list", &build_until_memory_runs_out);
        return answer ? "answered" : answer.error();
    });
    EXPECT_EQ(run.outcome, "exit 0");
    EXPECT_EQ(run.output, "TORLU could not finish the list: not enough memory");
}

// Given back where memory ran out on this thread, the reserve is held again once the next command
// run on this thread (here, the UI thread) has answered.
TEST(AnswerUnderAMemoryLimit, TheReserveIsTakenAgainOnceACommandHasAnswered) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    testing::FrameFixture fixture;
    const testing::LimitedRun run = testing::run_with_memory_headroom(96 * kMiB, [&] {
        platform::keep_memory_reserve();
        (void)commands::answer_or("unused", []() -> CommandAnswer {
            return OrderedJson(std::string(std::size_t{1} << 30, 'x'));
        });
        std::string told = platform::memory_reserve_held() ? "held" : "given back";
        const auto answer = fixture.invoke("window_minimize", OrderedJson::object());
        told += answer && *answer ? ", answered, " : ", not answered, ";
        return told + (platform::memory_reserve_held() ? "held" : "given back");
    });
    EXPECT_EQ(run.outcome, "exit 0");
    EXPECT_EQ(run.output, "given back, answered, held");
}

// Work with no caller (the tray's pause, the database recheck) runs on the command workers too;
// where it ran short, its end takes the reserve again as a command's end does.
TEST(AnswerUnderAMemoryLimit, WorkWithNoCallerThatRanShortTakesTheReserveAgainAtItsEnd) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    testing::FrameFixture fixture;
    const testing::LimitedRun run = testing::run_with_memory_headroom(256 * kMiB, [&] {
        platform::keep_memory_reserve();
        std::promise<void> started;
        {
            CommandDispatcher dispatcher(fixture.context);
            dispatcher.run_on_worker([&] {
                started.set_value();
                platform::fail_for_want_of_memory();
            });
            started.get_future().wait();
        }  // lets the work finish
        return platform::memory_reserve_held() ? "held" : "given back";
    });
    EXPECT_EQ(run.outcome, "exit 0");
    EXPECT_EQ(run.output, "held");
}

// Waits, within a bound far above what it takes, for the reserve to be held again.
bool reserve_held_again() {
    return testing::comes_true_within(std::chrono::seconds(5), &platform::memory_reserve_held);
}

// An answer that runs short on its way out (the shell writing it out as text) counts the worker
// short; once the failure text has gone in its place, the worker's shortage ends. Left counted
// short, it kept the reserve given back for good, and a later shortage anywhere found no room.
TEST(AnswerUnderAMemoryLimit, AnAnswerThatRanShortOnItsWayOutLeavesTheReserveHeldAfterwards) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    testing::FrameFixture fixture;
    const testing::LimitedRun run = testing::run_with_memory_headroom(256 * kMiB, [&] {
        platform::keep_memory_reserve();
        std::promise<std::string> told;
        bool first = true;
        fixture.dispatcher.dispatch(Invocation{
            .name = "get_morning_report_pref",
            .args = OrderedJson::object(),
            .window_label = "main",
            .respond =
                [&](CommandAnswer answer) {
                    if (std::exchange(first, false)) {
                        platform::fail_for_want_of_memory();
                    }
                    told.set_value(answer ? "answered" : answer.error());
                },
        });
        auto answered = told.get_future();
        if (answered.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            return std::string("no answer");
        }
        return answered.get() + (reserve_held_again() ? ", held" : ", given back");
    });
    EXPECT_EQ(run.outcome, "exit 0");
    EXPECT_EQ(run.output,
              "TORLU could not finish get_morning_report_pref: not enough memory, held");
}

// A change taken in turn from another thread (a sign-in's policy step) that runs short on the
// lane goes on unwinding in the asking thread: that thread counts short until its work ends, so
// the lane's end of its turn does not take the reserve back from under it.
TEST(AnswerUnderAMemoryLimit, AChangeThatRanShortInItsTurnCountsTheAskingThreadShort) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    AppState state(std::chrono::steady_clock::now());
    const testing::LimitedRun run = testing::run_with_memory_headroom(256 * kMiB, [&] {
        platform::keep_memory_reserve();
        commands::ChangeLane lane(state);
        std::string told = "no shortage";
        std::thread asking([&] {
            try {
                (void)lane.run_in_turn([] { platform::fail_for_want_of_memory(); });
            } catch (const std::bad_alloc&) {
                // Time for the lane to end its turn, as it would have before the unwinding here
                // is done.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                told = platform::memory_reserve_held() ? "held while unwinding"
                                                       : "given back while unwinding";
            }
            platform::retake_memory_reserve();
        });
        asking.join();
        return told + (reserve_held_again() ? ", held once both ended" : ", given back");
    });
    EXPECT_EQ(run.outcome, "exit 0");
    EXPECT_EQ(run.output, "given back while unwinding, held once both ended");
}

// Commands run on several workers at once, and each one's end retakes the reserve. While one
// command is still unwinding its shortage in the room the reserve gave back, the others ending
// must leave that room to it: taken again under it, the list's teardown found none and ended the
// process. Every round must end in the command's error answer, with the reserve held afterwards.
TEST(AnswerUnderAMemoryLimit, CommandsEndingOnOtherThreadsLeaveTheReserveToTheOneStillShort) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    using std::chrono::microseconds;
    struct Pace {
        const char* name;
        microseconds pause;
    };
    // Before a shortage held the block off, a few rounds of thirty ended in an abort at the slower
    // pace, and often most of them at the faster one.
    constexpr int kRounds = 30;
    for (const Pace pace :
         {Pace{"once a millisecond", microseconds(1000)}, Pace{"without pause", microseconds(0)}}) {
        for (int round = 1; round <= kRounds; ++round) {
            const testing::LimitedRun run =
                testing::run_with_memory_headroom(24 * kMiB, [pause = pace.pause] {
                    platform::keep_memory_reserve();
                    std::atomic<bool> short_command_ended{false};
                    std::thread other_commands([&] {
                        while (!short_command_ended.load()) {
                            platform::retake_memory_reserve();
                            if (pause.count() > 0) {
                                std::this_thread::sleep_for(pause);
                            }
                        }
                    });
                    const CommandAnswer answer = commands::answer_or(
                        "TORLU could not finish the list", &build_until_memory_runs_out);
                    platform::retake_memory_reserve();
                    short_command_ended = true;
                    other_commands.join();
                    const std::string told = answer ? "answered" : answer.error();
                    return told + (platform::memory_reserve_held() ? ", held" : ", given back");
                });
            ASSERT_EQ(run.outcome, "exit 0") << pace.name << ", round " << round;
            EXPECT_EQ(run.output, "TORLU could not finish the list: not enough memory, held")
                << pace.name << ", round " << round;
        }
    }
}

// A Private Shield switch over a policy of many rules, from no room for a worker up to room for
// the whole answer. Whatever stage memory runs out at, the answer says what became of the file:
// the vault view of the change, "left as it is" where the file was kept, or that the change was
// saved where it was (once said to be left as it is, where reading the file again for the
// switch or the answer failed after the save).
TEST(AnswerUnderAMemoryLimit, AVaultChangeSaysWhatBecameOfTheFileAtEveryLimit) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    testing::FrameFixture fixture;
    ASSERT_TRUE(policy::save_policy(fixture.env, testing::policy_of_rules(fixture.env, 300)));
    const auto read_policy = [&] {
        return platform::read_file(policy::policy_path(fixture.env)).value_or("");
    };
    const std::string before = read_policy();
    constexpr const char* kAnswered = "shield true, rules 303";
    std::string output;
    for (std::size_t headroom = 0; headroom <= 256 * kMiB && output != kAnswered;
         headroom += kMiB) {
        const testing::LimitedRun run = testing::run_with_memory_headroom(headroom, [&] {
            platform::keep_memory_reserve();
            const auto answer = fixture.invoke(
                "update_vault_policy", OrderedJson::parse(R"({"patch":{"privateShield":true}})"));
            if (!answer || !*answer) {
                return answer ? answer->error() : "unknown command";
            }
            return "shield " + to_compact_text((**answer)["privateShield"]) + ", rules " +
                   std::to_string((**answer)["exclusions"].size());
        });
        const std::string where = "with " + std::to_string(headroom / kMiB) + " MiB to spare";
        ASSERT_EQ(run.outcome, "exit 0") << where << ": " << run.output;
        output = run.output;
        const bool saved = read_policy() != before;
        if (output == kAnswered) {
            EXPECT_TRUE(saved) << where;
        } else if (saved) {
            EXPECT_NE(output.find("was saved"), std::string::npos) << where << ": " << output;
        } else {
            EXPECT_TRUE(output.find("it is left as it is") != std::string::npos ||
                        output.starts_with("TORLU could not start update_vault_policy: "))
                << where << ": " << output;
        }
        if (saved) {
            ASSERT_TRUE(platform::write_file_in_place(policy::policy_path(fixture.env), before));
        }
    }
    EXPECT_EQ(output, kAnswered) << "the most room must be enough";
}

// A settings save, from no room left up to room for the whole answer, run as the command table
// runs it. Once the row is saved, whatever memory runs short for afterwards (telling the pages,
// reading the row back, the answer's JSON form), the answer says the settings were saved.
TEST(AnswerUnderAMemoryLimit, ASettingsSaveSaysItWasSavedAtEveryLimit) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    testing::FrameFixture fixture;
    const auto stored = [&] { return store::get_settings(fixture.context).value(); };
    const UserSettings before = stored();
    // Many folders: reading the row back and answering it asks for more than writing it did.
    UserSettings renamed = before;
    renamed.deviceName = "renamed under a limit";
    for (int folder = 0; folder < 3000; ++folder) {
        renamed.watchedFolders.push_back("/home/user/projects/folder-" + std::to_string(folder) +
                                         std::string(60, 'x'));
    }
    constexpr const char* kAnswered = "answered renamed under a limit";
    constexpr std::size_t kHeadroom = 32 * kMiB;
    constexpr std::size_t kStep = std::size_t{16} << 10;
    const auto save_with = [&](std::size_t room) {
        return testing::run_with_memory_headroom(kHeadroom, [&] {
            platform::keep_memory_reserve();
            const auto held = testing::leave_only(room);
            const CommandAnswer answer = commands::answer_or(
                "TORLU could not finish save_settings",
                [&] { return commands::glue::answer_save_settings(fixture.context, renamed); });
            return answer ? "answered " + (*answer)["deviceName"].get<std::string>()
                          : answer.error();
        });
    };
    // As with the logout: earlier tests in the same process can leave its heap too scattered.
    if (save_with(kHeadroom).output != kAnswered) {
        GTEST_SKIP() << "this process's heap leaves the save no room even at the largest limit";
    }
    ASSERT_TRUE(commands::glue::save_settings(fixture.context, before));
    std::string output;
    bool some_shortage_after_the_save = false;
    for (std::size_t room = 0; room <= kHeadroom && output != kAnswered; room += kStep) {
        const testing::LimitedRun run = save_with(room);
        const std::string where = "with " + std::to_string(room >> 10) + " KiB to spare";
        ASSERT_EQ(run.outcome, "exit 0") << where << ": " << run.output;
        output = run.output;
        const bool saved = stored().deviceName == renamed.deviceName;
        if (saved) {
            if (output != kAnswered) {
                some_shortage_after_the_save = true;
                EXPECT_TRUE(output.starts_with("The settings were saved, but "))
                    << where << ": " << output;
            }
            ASSERT_TRUE(commands::glue::save_settings(fixture.context, before));
        } else {
            EXPECT_FALSE(output.starts_with("The settings were saved")) << where << ": " << output;
        }
    }
    EXPECT_EQ(output, kAnswered) << "the most room must be enough";
    EXPECT_TRUE(some_shortage_after_the_save) << "no limit fell after the save";
}

}  // namespace
}  // namespace torlu
