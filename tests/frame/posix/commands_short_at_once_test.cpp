// Many commands running short of memory together, in a forked child whose address space can grow
// by only so much, with the memory reserve kept as the programs keep it: every one ends in an
// answer, never in an abort, and a change that ran short leaves nothing locked behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "../commands_fixture.h"
#include "frame/commands/guarded_answer.h"
#include "platform/memory_reserve.h"
#include "policy/policy_file.h"
#include "records/json_form.h"
#include "store/settings_row.h"
#include "support/comes_true_within.h"
#include "support/memory_limited_child.h"
#include "support/policy_of_size.h"

namespace torlu {
namespace {

constexpr std::size_t kMebibyte = std::size_t{1} << 20;

struct PageCall {
    const char* name;
    const char* args;  // the settings for save_settings are added to its empty object
};

// A page's refresh (the reads, some twice) and a burst of changes, the settings save among them,
// over a policy of 1,900 rules that every one of them reads.
constexpr std::array kBurst = {
    PageCall{"get_vault_policy", "{}"},
    PageCall{"get_capture_primitives", "{}"},
    PageCall{"get_settings", "{}"},
    PageCall{"get_morning_report_pref", "{}"},
    PageCall{"get_privacy_stats", "{}"},
    PageCall{"get_collector_health", "{}"},
    PageCall{"list_work_threads", "{}"},
    PageCall{"get_vault_policy", "{}"},
    PageCall{"get_open_loops", R"({"minPriority":0})"},
    PageCall{"get_threads_by_bucket", R"({"bucket":"today"})"},
    PageCall{"get_capture_primitives", "{}"},
    PageCall{"update_vault_policy", R"({"patch":{"privateShield":true}})"},
    PageCall{"set_morning_report_pref", R"({"enabled":false})"},
    PageCall{"toggle_capture_primitive", R"({"id":"chrome_mv3","enabled":false})"},
    PageCall{"set_capture_paused", R"({"minutes":60})"},
    PageCall{"update_gate_policy", R"({"policies":[true,false,true]})"},
    PageCall{"set_collector_state", R"({"state":"live"})"},
    PageCall{"save_settings", "{}"},
};

// What one call was answered, noted without asking for memory: the answer may come from a thread
// that has none left.
struct NotedAnswer {
    std::atomic<int> times{0};
    std::atomic<bool> ran_short{false};
};

bool tells_of_a_shortage(const std::string& error) {
    return error.find("memory") != std::string::npos ||
           error.find("could not start") != std::string::npos;
}

// Sends the whole burst at once and waits for every answer (bounded); then, with memory
// plentiful again, makes one more change. Says how many calls were answered other than once,
// whether any ran short, and what the next change answered.
std::string send_burst_then_change(testing::FrameFixture& fixture, const OrderedJson& settings) {
    std::array<NotedAnswer, kBurst.size()> noted;
    platform::keep_memory_reserve();
    for (std::size_t index = 0; index < kBurst.size(); ++index) {
        NotedAnswer& slot = noted[index];
        try {
            OrderedJson args = OrderedJson::parse(kBurst[index].args);
            if (std::strcmp(kBurst[index].name, "save_settings") == 0) {
                args["settings"] = settings;
            }
            fixture.dispatcher.dispatch(Invocation{
                .name = kBurst[index].name,
                .args = std::move(args),
                .window_label = "main",
                .respond =
                    [&slot](CommandAnswer answer) {
                        if (!answer && tells_of_a_shortage(answer.error())) {
                            slot.ran_short = true;
                        }
                        ++slot.times;
                    },
            });
        } catch (const std::bad_alloc&) {
            // Not sent: the page's own call failed before it reached the dispatcher.
            slot.ran_short = true;
            ++slot.times;
            platform::retake_memory_reserve();
        }
    }
    // Generous: near the limit every read parses the large policy with memory that comes hard,
    // and the changes wait their turns behind each other; on a busy machine that adds up to
    // over a minute.
    (void)testing::comes_true_within(std::chrono::seconds(180), [&] {
        return std::ranges::none_of(noted, [](const NotedAnswer& slot) { return slot.times == 0; });
    });
    testing::lift_memory_limit();
    int not_once = 0;
    std::string which;
    bool some_ran_short = false;
    for (std::size_t index = 0; index < kBurst.size(); ++index) {
        const int times = noted[index].times;
        if (times != 1) {
            ++not_once;
            which += " " + std::string(kBurst[index].name) + " x" + std::to_string(times);
        }
        some_ran_short = some_ran_short || noted[index].ran_short;
    }
    std::promise<CommandAnswer> next;
    fixture.dispatcher.dispatch(Invocation{
        .name = "set_morning_report_pref",
        .args = OrderedJson{{"enabled", true}},
        .window_label = "main",
        .respond = [&next](CommandAnswer answer) { next.set_value(std::move(answer)); },
    });
    auto answered = next.get_future();
    std::string next_change = "no answer";
    if (answered.wait_for(std::chrono::seconds(60)) == std::future_status::ready) {
        const CommandAnswer answer = answered.get();
        next_change = answer ? "made" : answer.error();
    }
    return std::to_string(not_once) + " not answered once (" + which + " ), " +
           (some_ran_short ? "short" : "not short") + ", next change " + next_change;
}

// Eighteen reads and changes at once under limits from little room for their threads up to
// room for most of them: a shortage inside a policy change once poisoned the policy lock for
// good, and one inside a JSON value's teardown ended the process.
TEST(CommandsShortAtOnce, EachIsAnsweredOnceAndTheNextChangeGoesThrough) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    testing::FrameFixture fixture;
    ASSERT_TRUE(policy::save_policy(fixture.env, testing::policy_of_rules(fixture.env, 1900)));
    auto stored = store::get_settings(fixture.context);
    ASSERT_TRUE(stored) << stored.error();
    const OrderedJson settings = to_ordered_json(*stored);
    int runs_short = 0;
    for (std::size_t headroom = 64 * kMebibyte; headroom <= 224 * kMebibyte;
         headroom += 32 * kMebibyte) {
        const testing::LimitedRun run = testing::run_with_memory_headroom(
            headroom, [&] { return send_burst_then_change(fixture, settings); });
        const std::string where = "with " + std::to_string(headroom / kMebibyte) + " MiB to spare";
        ASSERT_EQ(run.outcome, "exit 0") << where << ": " << run.output;
        EXPECT_TRUE(run.output.starts_with("0 not answered once ( ), "))
            << where << ": " << run.output;
        EXPECT_TRUE(run.output.ends_with(", next change made")) << where << ": " << run.output;
        runs_short += run.output.find(", short,") != std::string::npos ? 1 : 0;
    }
    if (runs_short == 0) {
        GTEST_SKIP() << "this process's heap left every command room at every limit";
    }
}

// What a command builds for its answer: records of texts in a list, grown until memory runs out.
CommandAnswer build_records_until_memory_runs_out() {
    OrderedJson list = OrderedJson::array();
    for (int number = 0;; ++number) {
        list.push_back(OrderedJson{{"id", "thread-" + std::to_string(number)},
                                   {"title", std::string(200, 't')},
                                   {"tags", {"a", "b", std::string(100, 'c')}}});
    }
}

// Two to four threads run short together while building answers. Each one's values are freed
// while the others still take whatever memory comes free: before a value's teardown asked for
// no memory, about half of these children ended in an abort.
TEST(CommandsShortAtOnce, ThreadsBuildingAnswersWhileShortAllAnswer) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        const int threads = 2 + round % 3;
        const testing::LimitedRun run = testing::run_with_memory_headroom(64 * kMebibyte, [&] {
            platform::keep_memory_reserve();
            std::atomic<bool> go{false};
            std::atomic<int> failures{0};
            std::vector<std::thread> builders;
            builders.reserve(static_cast<std::size_t>(threads));
            for (int started = 0; started < threads; ++started) {
                builders.emplace_back([&] {
                    while (!go) {
                        std::this_thread::yield();
                    }
                    const CommandAnswer answer = commands::answer_or(
                        "TORLU could not finish the list", &build_records_until_memory_runs_out);
                    platform::retake_memory_reserve();
                    failures += answer ? 0 : 1;
                });
            }
            // The threads have their stacks; what is left for their values is a few MiB.
            const auto held = testing::leave_only(8 * kMebibyte);
            go = true;
            for (std::thread& builder : builders) {
                builder.join();
            }
            const bool all_failed = failures == static_cast<int>(builders.size());
            return std::string(all_failed ? "each answered its failure" : "some answered") +
                   (platform::memory_reserve_held() ? ", held" : ", given back");
        });
        const std::string where =
            std::to_string(threads) + " threads, round " + std::to_string(round + 1);
        ASSERT_EQ(run.outcome, "exit 0") << where;
        EXPECT_EQ(run.output, "each answered its failure, held") << where;
    }
}

}  // namespace
}  // namespace torlu
