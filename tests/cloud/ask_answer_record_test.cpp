/*
 * Pins the JSON form of an AskAnswer: fields in declaration order, absent optional texts as null
 * and empty texts as empty strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "cloud/ask/ask_answer.h"
#include "records/json_form.h"

namespace torlu {
namespace {

TEST(AskAnswerRecord, AbsentOptionalTextsAreNullAndEmptyTextsStayTexts) {
    AskAnswer without_match{
        .headline = "H",
        .body = "B",
        .goalReminder = "",
        .matchedThreadId = std::nullopt,
        .matchedThreadTitle = std::nullopt,
        .directLinks = {},
        .hasExactMatch = false,
        .source = "local",
        .aiBackend = std::nullopt,
    };
    std::string out;
    out += to_compact_text(to_ordered_json(without_match));
    // The whole record is compared as one compact text, so any change of key order fails here.
    EXPECT_EQ(out,
              "{\"headline\":\"H\",\"body\":\"B\",\"goalReminder\":\"\",\"matchedThreadId\":null,"
              "\"matchedThreadTitle\":null,\"directLinks\":[],\"hasExactMatch\":false,"
              "\"source\":\"local\",\"aiBackend\":null}");

    AskAnswer with_match = without_match;
    // An empty but present thread id stays "" rather than turning into null.
    with_match.matchedThreadId = "";
    with_match.matchedThreadTitle = "Budget";
    with_match.directLinks = {{"Sheet", "C:\\b.xlsx", "file"}};
    with_match.aiBackend = "cloud";
    const OrderedJson json = to_ordered_json(with_match);
    EXPECT_EQ(json["matchedThreadId"], "");
    EXPECT_EQ(json["matchedThreadTitle"], "Budget");
    // Each link becomes an object of label, uri and kind, and the backslash in the path is
    // escaped.
    EXPECT_EQ(to_compact_text(json["directLinks"]),
              R"([{"label":"Sheet","uri":"C:\\b.xlsx","kind":"file"}])");
    EXPECT_EQ(json["aiBackend"], "cloud");
}

}  // namespace
}  // namespace torlu
