#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "records/json.h"
#include "records/strict_json.h"
#include "support/large_json_text.h"
#include "support/memory_limited_child.h"

namespace torlu {
namespace {

// Runs `drop` in a child with 64 KiB left to ask for: it must end as usual.
void expect_dropped_with_almost_no_memory(const std::function<void()>& drop,
                                          std::string_view shape) {
    const testing::LimitedRun run = testing::run_with_memory_headroom(64 * 1024, [&] {
        drop();
        return std::string("freed");
    });
    EXPECT_EQ(run.outcome, "exit 0") << shape;
    EXPECT_EQ(run.output, "freed") << shape;
}

// A value read while memory was plentiful is dropped once there is almost none left: where its
// elements were first moved into a list as long as the value, that asked for megabytes inside a
// destructor, and the process ended with std::bad_alloc.
TEST(ParsedJsonUnderAMemoryLimit, IsFreedWithoutAskingForMemory) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    for (std::string_view shape : testing::kLargeJsonShapes) {
        for (auto parse : {&parse_strict_json, &parse_call_arguments}) {
            std::optional<std::expected<ParsedJson, std::string>> parsed =
                parse(testing::large_json_text(shape), 128);
            ASSERT_TRUE(*parsed) << shape;
            expect_dropped_with_almost_no_memory([&] { parsed.reset(); }, shape);
        }
    }
}

// Every value is freed so, not only those read from outside: an answer being built, or a
// value a thread drops while another has taken all memory, of either kind of value.
TEST(JsonUnderAMemoryLimit, EveryValueIsFreedWithoutAskingForMemory) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    for (std::string_view shape : testing::kLargeJsonShapes) {
        const std::string text = testing::large_json_text(shape);
        std::optional<OrderedJson> ordered = OrderedJson::parse(text);
        std::optional<Json> sorted = Json::parse(text);
        expect_dropped_with_almost_no_memory(
            [&] {
                ordered.reset();
                sorted.reset();
            },
            shape);
    }
}

}  // namespace
}  // namespace torlu
