#include "records/json_text_outline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(JsonTextOutline, HoldsNoSizesWhereTheNestingReachesTheLimit) {
    const auto nested = [](int arrays) {
        return std::string(arrays, '[') + R"({"a":1})" + std::string(arrays, ']');
    };
    EXPECT_EQ(outline_json_text(nested(126), 128).object_sizes, (std::vector<std::size_t>{1}));
    EXPECT_TRUE(outline_json_text(nested(127), 128).object_sizes.empty());
    EXPECT_TRUE(outline_json_text("[{\"a\":[{\"b\":1}]}]", 3).object_sizes.empty());
}

// Sizes counted in text that cannot be JSON could ask for any room at all: a run of colons
// after one key would count a member for each. Only text whose tokens come in an order JSON
// allows, through to its end, is sized.
TEST(JsonTextOutline, SizesOnlyTextOfWellFormedStructure) {
    using namespace std::string_literals;
    const std::string colons = "{\"a\"" + std::string(1000, ':');
    const std::string malformed[] = {
        colons,        colons + "1}", R"({"a"::1})", R"({"a":1,})",   R"({"a":1 "b":2})",
        R"({"a",1})",  R"({1:2})",    R"({"a":1])",  R"([1,])",       R"([1:2])",
        R"({"a":1)",   R"({"a":"1)",  R"({"a":1}x)", R"({"a":1} {})", "{\"a\":1}\0garbage"s,
        "{\"a\":1}\f", R"({"a":e})",
    };
    for (const auto& text : malformed) {
        EXPECT_TRUE(outline_json_text(text, 128).object_sizes.empty()) << text.substr(0, 40);
    }
    // A leading byte-order mark, which the argument reader skips, and blanks anywhere between.
    EXPECT_EQ(outline_json_text("\xEF\xBB\xBF {\"a\" : [ true , null ] ,\"b\":false}\r\n", 128)
                  .object_sizes,
              (std::vector<std::size_t>{2}));
    // Where the structure fails, the negative zeros before it still count: they cost nothing
    // the text does not hold.
    EXPECT_EQ(outline_json_text("[-0, 1, -0 x", 128).negative_zeros,
              (std::vector<std::size_t>{0, 2}));
}

}  // namespace
}  // namespace torlu
