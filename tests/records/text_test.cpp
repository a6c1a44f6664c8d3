/*
 * Checks the text helpers against fixed inputs: trimming drops only Unicode white space, lowering
 * covers full Unicode while the ASCII form leaves other letters alone, and counting, cutting and
 * UTF-8 checks go by character, not byte.
 */
#include "records/text.h"

#include <gtest/gtest.h>

namespace torlu {
namespace {

TEST(Text, TrimsUnicodeWhiteSpaceOnly) {
    struct Case {
        const char* input;
        const char* trimmed;
    };
    // U+0085 and U+2028 count as white space and are trimmed; U+200B does not, so it stays at both
    // ends.
    const Case cases[] = {
        {"  plain  ", "plain"},
        {"\u00A0\u2003no-break and em space\u3000", "no-break and em space"},
        {"\t\n\r\v\f x \u0085", "x"},
        {"\u200Bzero width stays\u200B", "\u200Bzero width stays\u200B"},
        {"", ""},
        {" \u2028 ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::trim(c.input), c.trimmed) << c.input;
    }
}

TEST(Text, LowerCasesFullUnicode) {
    EXPECT_EQ(text::to_lower("ÄÖÜ Straße"), "äöü straße");
    EXPECT_EQ(text::to_lower("\u0130"), "i\u0307");  // one character becomes two
    EXPECT_EQ(text::to_ascii_lower("ÄBC"), "Äbc");
}

TEST(Text, CountsAndCutsByCharacter) {
    EXPECT_EQ(text::count_chars("héllo"), 5u);
    EXPECT_EQ(text::first_chars("héllo", 2), "hé");
    EXPECT_EQ(text::first_chars("hi", 5), "hi");
    EXPECT_FALSE(text::is_valid_utf8("\xC0\xAF"));
    EXPECT_FALSE(text::is_valid_utf8("\xED\xA0\x80"));
    EXPECT_TRUE(text::is_valid_utf8("\xF0\x9F\x98\x80"));
}

}  // namespace
}  // namespace torlu
