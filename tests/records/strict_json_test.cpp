#include "records/strict_json.h"

#include <gtest/gtest.h>

#include <cmath>

#include "records/json.h"
#include "records/json_decode.h"
#include "support/trailing_bytes.h"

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
    const auto& entries = object_entries(parsed->json());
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
    EXPECT_TRUE(parsed->json()[0].is_number_integer());
    EXPECT_TRUE(parsed->json()[1].is_number_float());
    EXPECT_TRUE(parsed->json()[2].is_number_unsigned());
    EXPECT_EQ(parsed->json()[3].get<std::int64_t>(), -1);
}

// A value `depth` arrays deep followed by another key: the shape that once overflowed the stack.
std::string deep_arguments(int depth) {
    return "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + ",\"b\":1}";
}

TEST(CallArguments, ReadLikeAPageWithTheStrictNestingLimit) {
    auto repeated = parse_call_arguments("\xEF\xBB\xBF{\"a\": 1, \"b\": 2, \"a\": 3}");
    ASSERT_TRUE(repeated) << repeated.error();
    EXPECT_EQ(to_compact_text(repeated->json()), R"({"a":3,"b":2})");

    EXPECT_TRUE(parse_call_arguments(deep_arguments(126)));
    for (const int depth : {127, 50000}) {
        auto deep = parse_call_arguments(deep_arguments(depth));
        ASSERT_FALSE(deep) << depth;
        EXPECT_EQ(deep.error(), "recursion limit exceeded");
    }
    EXPECT_FALSE(parse_strict_json(deep_arguments(50000)));

    // Every failure is an answer, never an exception.
    for (const char* text :
         {"{\"minPriority\":1e400}", "{\"a\":-1e400}", "{", "{} x", "\"\xC3\x28\""}) {
        auto parsed = parse_call_arguments(text);
        EXPECT_FALSE(parsed) << text;
    }
    EXPECT_NE(parse_call_arguments("{\"minPriority\":1e400}").error().find("number overflow"),
              std::string::npos);
}

// A repeated key keeps its first place and takes its last value, in objects at any depth, and a
// repeated object replaces the earlier one whole.
TEST(CallArguments, ARepeatedKeyKeepsItsFirstPlaceAndItsLastValue) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {R"({"a":1,"a":2,"a":3})", R"({"a":3})"},
        {R"({"b":1,"a":2,"b":3,"c":4,"a":5})", R"({"b":3,"a":5,"c":4})"},
        {R"({"a":{"x":1,"y":2},"a":{"y":3}})", R"({"a":{"y":3}})"},
        {R"({"a":[{"k":1,"k":2}],"b":{"c":{"d":1,"d":[]}}})",
         R"({"a":[{"k":2}],"b":{"c":{"d":[]}}})"},
        {R"({"a long key past any inline buffer":1,"s":2,"a long key past any inline buffer":3})",
         R"({"a long key past any inline buffer":3,"s":2})"},
        {R"({"":1,"x":{},"":null})", R"({"":null,"x":{}})"},
        {R"([{"a":1},{"a":2,"a":{}}])", R"([{"a":1},{"a":{}}])"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_call_arguments(c.in);
        ASSERT_TRUE(parsed) << c.in << ": " << parsed.error();
        EXPECT_EQ(to_compact_text(parsed->json()), c.out) << c.in;
    }
}

// Large objects of many keys, every tenth given again later with a new value: each key keeps its
// first place and takes its last value, as a map that looks every key up as it comes keeps them.
TEST(CallArguments, LargeObjectsWithRepeatsKeepFirstPlacesAndLastValues) {
    for (const int keys : {2, 10, 1000, 50000}) {
        std::string text = "{";
        std::string expected = "{";
        for (int i = 0; i < keys; ++i) {
            const std::string key = "\"k" + std::to_string(i) + "\":";
            text += key + std::to_string(i) + ",";
            expected += key + std::to_string(i % 10 == 0 ? -i : i) + (i + 1 < keys ? "," : "}");
        }
        for (int i = 0; i < keys; i += 10) {
            text += "\"k" + std::to_string(i) + "\":" + std::to_string(-i) + ",";
        }
        text.back() = '}';
        auto parsed = parse_call_arguments(text);
        ASSERT_TRUE(parsed) << keys;
        EXPECT_EQ(to_compact_text(parsed->json()), expected) << keys;
        EXPECT_EQ(object_entries(parse_strict_json(text)->json()).size(),
                  static_cast<std::size_t>(keys + (keys + 9) / 10))
            << "the strict reader keeps every entry";
    }
}

TEST(StrictJson, NegativeZeroIsAFloatAndNeverACount) {
    for (auto parse : {&parse_strict_json, &parse_call_arguments}) {
        auto parsed = parse(R"([-0, 0, -0.0, "-0", -0e1, -1, [-0]])", 128);
        ASSERT_TRUE(parsed) << parsed.error();
        const OrderedJson& list = parsed->json();
        EXPECT_TRUE(list[0].is_number_float());
        EXPECT_TRUE(std::signbit(list[0].get<double>()));
        EXPECT_TRUE(list[1].is_number_integer());
        EXPECT_TRUE(list[2].is_number_float());
        EXPECT_EQ(list[3], "-0");
        EXPECT_TRUE(list[4].is_number_float());
        EXPECT_EQ(list[5], -1);
        EXPECT_TRUE(list[6][0].is_number_float());
        EXPECT_EQ(json_decode::read_u32(list[0]).error(),
                  "invalid type: floating point `-0.0`, expected u32");
        EXPECT_EQ(json_decode::read_i64(list[6][0]).error(),
                  "invalid type: floating point `-0.0`, expected i64");
    }
}

using Reader = std::expected<ParsedJson, std::string> (*)(std::string_view, std::size_t);

// The error of `text` as nlohmann's own reading gives it for a control byte after the value: the
// first NUL read as U+0001, and named U+0000 again in the text.
std::string error_with_control_byte_for_nul(Reader parse, std::string text) {
    text[text.find('\0')] = '\x01';
    std::string error = parse(text, 128).error();
    const std::size_t shown = error.rfind("<U+0001>");
    return shown == std::string::npos ? error : error.replace(shown, 8, "<U+0000>");
}

class TrailingBytesAfterAValue : public ::testing::TestWithParam<testing::TrailingBytes> {};

// Both readers, after a value of every kind: blanks are taken, and every other byte, a NUL
// included, is the error trailing garbage has always been.
TEST_P(TrailingBytesAfterAValue, OnlyBlanksMayFollow) {
    const testing::TrailingBytes& trailing = GetParam();
    for (const Reader parse : {&parse_strict_json, &parse_call_arguments}) {
        for (const std::string value :
             {R"({"a":1})", "1", "-0", R"("s")", "true", R"([{"b":[]}])"}) {
            const std::string text = value + trailing.bytes;
            auto parsed = parse(text, 128);
            if (trailing.accepted) {
                ASSERT_TRUE(parsed) << value << ": " << parsed.error();
                EXPECT_EQ(to_compact_text(parsed->json()),
                          to_compact_text(parse(value, 128)->json()));
                continue;
            }
            ASSERT_FALSE(parsed) << value << " read as " << to_compact_text(parsed->json());
            EXPECT_NE(parsed.error().find("; expected end of input at byte "), std::string::npos)
                << parsed.error();
            if (trailing.bytes.contains('\0')) {
                EXPECT_EQ(parsed.error(), error_with_control_byte_for_nul(parse, text)) << value;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachReader, TrailingBytesAfterAValue,
                         ::testing::ValuesIn(testing::trailing_bytes_cases()),
                         testing::TrailingBytesName());

TEST(StrictJson, ANulAfterTheValueIsTrailingGarbage) {
    using namespace std::string_literals;
    EXPECT_EQ(parse_strict_json("{\"a\":1}\0garbage"s).error(),
              "parse error at line 1, column 8: syntax error "
              "while parsing value - invalid literal; last read: '1}<U+0000>'; expected end of "
              "input at byte 8");
    EXPECT_EQ(parse_call_arguments("1\0e308"s).error(),
              "parse error at line 1, column 2: syntax error "
              "while parsing value - invalid literal; last read: '1<U+0000>'; expected end of "
              "input at byte 2");
    // Inside a value a NUL keeps the error it had: there it was never taken for an end.
    EXPECT_NE(parse_strict_json("[1\0]"s).error().find("unexpected end of input; expected ']'"),
              std::string::npos);
    EXPECT_NE(parse_strict_json("\"a\0\""s).error().find("control character U+0000"),
              std::string::npos);
}

TEST(JsonText, NumbersAreWrittenInTheirShortestForm) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"[1e-7, 1e20, -2.5e-10, 1.5e300, 1e-300]", "[1e-7,1e20,-2.5e-10,1.5e300,1e-300]"},
        {"[65.0, 0.5, 100, -0.0, 1e15]", "[65.0,0.5,100,-0.0,1e15]"},
        {R"({"e+1":"1e+20","k\"e-07":[true,false,1e+100]})",
         R"({"e+1":"1e+20","k\"e-07":[true,false,1e100]})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_compact_text(OrderedJson::parse(c.in)), c.out) << c.in;
        EXPECT_EQ(OrderedJson::parse(c.out), OrderedJson::parse(c.in)) << c.in;
    }
    // Files (policy, export, assistant settings) are laid out with an indent; numbers there too.
    EXPECT_EQ(to_pretty_text(OrderedJson::parse(R"({"a":[1e-7],"b":"1e-07"})")),
              "{\n  \"a\": [\n    1e-7\n  ],\n  \"b\": \"1e-07\"\n}");
}

}  // namespace
}  // namespace torlu
