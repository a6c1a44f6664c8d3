/*
 * Checks the three query helpers on their own. make_ask_query trims Unicode blanks and lowercases,
 * tokenize_ask_query splits the lowered text and drops stop words and short pieces, and
 * detect_ask_intents flags browser, file and resume questions by substrings.
 */
#include "cloud/ask/ask_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torlu::cloud {
namespace {

TEST(AskQuery, TrimsUnicodeBlanksAndLowerCasesFully) {
    // The ideographic space, the no-break space and the newline are all trimmed, while trimmed
    // keeps the typed case.
    const auto query = make_ask_query("\u3000 Where WAS ΟΔΟΣ\u00a0\n");
    EXPECT_EQ(query.trimmed, "Where WAS ΟΔΟΣ");
    // A capital sigma at the end of a word becomes a final sigma.
    EXPECT_EQ(query.lowered, "where was \u03bf\u03b4\u03bf\u03c2");
}

TEST(AskQuery, TokensKeepQueryOrderAndDuplicates) {
    struct Case {
        std::string lowered;
        std::vector<std::string> tokens;
    };
    // Hyphens, dots and underscores stay inside a token, while commas and question marks split. In
    // the fifth case, where, was, the, from and yesterday are all dropped as stop words.
    const std::vector<Case> cases = {
        {"kernel-5.10 build_log", {"kernel-5.10", "build_log"}},
        {"report report", {"report", "report"}},
        {"foo,,bar?", {"foo", "bar"}},
        // Under three bytes goes, however it is written: two ASCII letters do, two CJK stay.
        {"a bc déf 日本 é", {"déf", "日本"}},
        {"where was the report from yesterday", {"report"}},
        {"what did i leave off doing", {}},
        {"", {}},
        {"   ", {}},
        {"x?y!z", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tokenize_ask_query(c.lowered, kAskStopWords), c.tokens) << c.lowered;
    }
}

TEST(AskQuery, IntentsAreFoundInsideLongerWords) {
    struct Case {
        std::string lowered;
        bool browser;
        bool file;
        bool resume;
    };
    // The first case counts as browser because "table" contains "tab".
    const std::vector<Case> cases = {
        {"the pivot table", true, false, false},
        {"my documents", false, true, false},
        {"what's next", false, false, true},
        {"yesterday", false, false, true},
        {"where did i leave off", false, false, true},
        {"closed site link from the pdf folder", true, true, false},
        {"kernel sched", false, false, false},
    };
    for (const auto& c : cases) {
        const auto intents = detect_ask_intents(c.lowered);
        EXPECT_EQ(intents.browser, c.browser) << c.lowered;
        EXPECT_EQ(intents.file, c.file) << c.lowered;
        EXPECT_EQ(intents.resume, c.resume) << c.lowered;
    }
}

}  // namespace
}  // namespace torlu::cloud
