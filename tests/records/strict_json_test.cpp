#include "records/strict_json.h"

#include <gtest/gtest.h>

namespace torlu {
namespace {

TEST(StrictJson, RefusesWhatTheLenientParserAccepts) {
    const char* invalid[] = {"", "   ", "\xEF\xBB\xBF{}", "{} x", "{\"a\":1,}", "[1 2]"};
    for (const char* text : invalid) {
        EXPECT_FALSE(parse_strict_json(text)) << text;
    }
    EXPECT_TRUE(parse_strict_json(" \t\r\n{\"a\": [1, 2.5, null]}\n "));
}

TEST(StrictJson, KeepsRepeatedKeysInOrder) {
    auto parsed = parse_strict_json(R"({"a": 1, "b": 2, "a": 3})");
    ASSERT_TRUE(parsed) << parsed.error();
    const auto& entries = object_entries(*parsed);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].first, "a");
    EXPECT_EQ(entries[2].second, 3);
}

TEST(StrictJson, NestingLimit) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(parse_strict_json(nested(127)));
    EXPECT_FALSE(parse_strict_json(nested(128)));
}

TEST(StrictJson, KeepsIntegerAndFloatApart) {
    auto parsed = parse_strict_json("[30, 30.0, 18446744073709551615, -1]");
    ASSERT_TRUE(parsed);
    EXPECT_TRUE((*parsed)[0].is_number_integer());
    EXPECT_TRUE((*parsed)[1].is_number_float());
    EXPECT_TRUE((*parsed)[2].is_number_unsigned());
    EXPECT_EQ((*parsed)[3].get<std::int64_t>(), -1);
}

}  // namespace
}  // namespace torlu
