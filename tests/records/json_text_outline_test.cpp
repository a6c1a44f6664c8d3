#include "records/json_text_outline.h"

#include <gtest/gtest.h>

namespace torlu {
namespace {

// The pass looks at bytes, not at a parsed value: what hides in strings (quotes, braces, colons,
// numbers) must not count, and every object's members must.
TEST(JsonTextOutline, CountsEachObjectsMembersAndTheNegativeZerosOutsideStrings) {
    struct Case {
        const char* text;
        std::vector<std::size_t> object_sizes;
        std::vector<std::size_t> negative_zeros;
    };
    const Case cases[] = {
        {R"({})", {0}, {}},
        {R"({"a":1,"b":{"c":[{"d":-0},{}]},"e":-0.0})", {3, 1, 1, 0}, {1}},
        {R"({"a:{":[{"b":1},{}],"c":"}\"{:-0","d":[-0,10,-0]})", {3, 1, 0}, {1, 3}},
        {R"([[-0],{"k":"\\"},{"x":{"y":{}}}])", {1, 1, 1, 0}, {0}},
        {R"(["{\"a\":1}", -0, 1e-0, -01])", {}, {0}},
    };
    for (const auto& c : cases) {
        const JsonTextOutline outline = outline_json_text(c.text, 128);
        EXPECT_EQ(outline.object_sizes, c.object_sizes) << c.text;
        EXPECT_EQ(outline.negative_zeros, c.negative_zeros) << c.text;
    }
}

TEST(JsonTextOutline, StopsWhereTheNestingReachesTheLimit) {
    const std::string deep = std::string(100'000, '{') + std::string(100'000, '}');
    EXPECT_EQ(outline_json_text(deep, 128).object_sizes.size(), 127u);
    EXPECT_EQ(outline_json_text("[{\"a\":[{\"b\":1}]}]", 3).object_sizes,
              (std::vector<std::size_t>{1}));
}

}  // namespace
}  // namespace torlu
