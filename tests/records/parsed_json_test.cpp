/*
 * Tests take_apart_json, which empties a JSON value in place, and ParsedJson, the holder that
 * parse_strict_json returns. nested builds values 1000 levels deep, so that emptying is checked
 * far below the top. A second test checks that a ParsedJson stays readable after a move, after an
 * OrderedJson is assigned to it, and in a copy.
 */
#include "records/parsed_json.h"

#include <gtest/gtest.h>

#include <string>

#include "records/strict_json.h"

namespace torlu {
namespace {

// `levels` containers each inside the last one of the one before, with a scalar and an empty
// container beside each.
OrderedJson nested(int levels, bool objects) {
    OrderedJson root = objects ? OrderedJson::object() : OrderedJson::array();
    OrderedJson* at = &root;
    for (int level = 0; level < levels; ++level) {
        OrderedJson inner = objects ? OrderedJson::object() : OrderedJson::array();
        if (objects) {
            (*at)["scalar"] = level;
            (*at)["empty"] = OrderedJson::array();
            (*at)["next"] = std::move(inner);
            at = &(*at)["next"];
        } else {
            at->push_back(level);
            at->push_back(OrderedJson::object());
            at->push_back(std::move(inner));
            at = &at->back();
        }
    }
    if (objects) {
        (*at)["last"] = OrderedJson::array({1, 2, 3});
    } else {
        at->push_back(OrderedJson::array({1, 2, 3}));
    }
    return root;
}

TEST(TakeApartJson, EmptiesValuesOfEveryShapeAndDepth) {
    struct Case {
        const char* name;
        OrderedJson value;
        OrderedJson left;
    };
    const Case cases[] = {
        {"scalar", OrderedJson("text"), OrderedJson("text")},
        {"null", OrderedJson(), OrderedJson()},
        {"empty array", OrderedJson::array(), OrderedJson::array()},
        {"flat array", OrderedJson::array({1, "two", nullptr}), OrderedJson::array()},
        {"flat object", OrderedJson{{"a", 1}, {"b", OrderedJson::array()}}, OrderedJson::object()},
        {"arrays 1000 deep", nested(1000, false), OrderedJson::array()},
        {"objects 1000 deep", nested(1000, true), OrderedJson::object()},
        {"an array of objects of arrays",
         OrderedJson::array({nested(3, true), OrderedJson::object(), nested(3, false), 7}),
         OrderedJson::array()},
    };
    // Scalars and null come through unchanged; a container of any depth is left empty but keeps
    // its kind, so an array stays an array and an object stays an object.
    for (const Case& each : cases) {
        OrderedJson value = each.value;
        take_apart_json(value);
        EXPECT_EQ(value, each.left) << each.name;
    }
}

TEST(ParsedJson, HoldsTheValueReadAndFreesItWhenReplaced) {
    auto parsed = parse_strict_json(R"({"a":[1,[2,[3]]],"b":{"c":null}})");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->json()["a"][1][1][0], 3);
    ParsedJson moved = std::move(*parsed);
    EXPECT_EQ(moved.json()["b"], (OrderedJson{{"c", nullptr}}));
    // Assigning a deep value replaces the parsed one, which is freed; a size of 1 counts the outer
    // array.
    moved = OrderedJson::array({nested(300, true)});
    EXPECT_EQ(moved.json().size(), 1u);
    const ParsedJson copy = moved;
    EXPECT_EQ(copy.json(), moved.json());
}

}  // namespace
}  // namespace torlu
