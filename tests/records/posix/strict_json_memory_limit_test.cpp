#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/memory_reserve.h"
#include "records/strict_json.h"
#include "support/large_json_text.h"
#include "support/memory_limited_child.h"

namespace torlu {
namespace {

// Room the readers get beyond what the test process holds already, as `ulimit -v 400000` gives
// a process that has just started.
constexpr std::size_t kHeadroom = std::size_t{400'000} * 1024;

struct ReadRun {
    std::string outcome;
    std::vector<std::string> answers;  // each reader's error, or "read" when it took the text
};

// Reads `text` with both readers in a child process that has kHeadroom to do it in.
ReadRun read_under_memory_limit(const std::string& text) {
    const testing::LimitedRun run = testing::run_with_memory_headroom(kHeadroom, [&] {
        std::string answers;
        for (auto parse : {&parse_strict_json, &parse_call_arguments}) {
            auto parsed = parse(text, 128);
            answers += (parsed ? std::string("read") : parsed.error()) + '\n';
        }
        return answers;
    });
    ReadRun read{run.outcome, {}};
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        read.answers.push_back(line);
    }
    return read;
}

// A run of colons after one key once made the first pass count a member for each and reserve
// room for all of them (some 480 MB for 10 MB of text) before the parse failed; under a memory
// limit the process died. Such text gets the parse's own error, and a well-formed text too large
// for the memory left is refused as unreadable: neither ends the process.
TEST(StrictJsonUnderAMemoryLimit, TextTooLargeForTheMemoryLeftIsAnErrorNeverACrash) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    const ReadRun colons = read_under_memory_limit("{\"a\"" + std::string(10u << 20, ':'));
    EXPECT_EQ(colons.outcome, "exit 0");
    ASSERT_EQ(colons.answers.size(), 2u);
    for (const std::string& answer : colons.answers) {
        EXPECT_NE(answer.find("syntax error while parsing value - unexpected ':'"),
                  std::string::npos)
            << answer;
    }

    // Ten million empty arrays in one: each costs a value in the list and storage of its own,
    // far more than the headroom.
    std::string arrays = "[";
    for (int i = 0; i < 10'000'000; ++i) {
        arrays += "[],";
    }
    arrays.back() = ']';
    const ReadRun large = read_under_memory_limit(arrays);
    EXPECT_EQ(large.outcome, "exit 0");
    EXPECT_EQ(large.answers, (std::vector<std::string>(2, "not enough memory to read the text")));
}

// A reader that ran out of memory answers so and the program goes on, to its next shortage among
// others: the memory reserve, given back for the failure, is held again by then.
TEST(StrictJsonUnderAMemoryLimit, AReaderThatRanOutHoldsTheMemoryReserveAgain) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    // Far more values than the headroom, and than what earlier tests left free in this process,
    // can hold.
    const std::string text = testing::large_json_text("[[],[],…]", std::size_t{16} << 20);
    const testing::LimitedRun run = testing::run_with_memory_headroom(8u << 20, [&] {
        platform::keep_memory_reserve();
        auto parsed = parse_strict_json(text);
        return (parsed ? std::string("read") : parsed.error()) +
               (platform::memory_reserve_held() ? ", held" : ", given back");
    });
    EXPECT_EQ(run.outcome, "exit 0");
    EXPECT_EQ(run.output, "not enough memory to read the text, held");
}

}  // namespace
}  // namespace torlu
