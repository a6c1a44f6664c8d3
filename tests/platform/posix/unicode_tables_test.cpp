// The generated tables the Windows build reads its Unicode rules from, held against ICU, where
// the Linux build reads them.
#include "platform/unicode_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/unicode_text.h"

namespace torlu::platform {
namespace {

TEST(UnicodeTables, EveryCharacterHasTheRulesOfIcu) {
    int differences = 0;
    for (char32_t code = 0; code <= 0x10FFFF && differences < 20; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) {
            continue;
        }
        const std::string text = unicode_tables::encode_utf8(code);
        const bool letter = unicode_tables::is_letter_or_number(code);
        const bool spaced = unicode_tables::trim_white_space(" " + text + " ").empty();
        const std::string lower = unicode_tables::lower_case(text);
        if (letter != is_letter_or_number(code) ||
            spaced != trim_white_space(" " + text + " ").empty() || lower != lower_case(text)) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(code);
            ++differences;
        }
    }
}

// Texts whose lower-casing depends on their neighbours (the final sigma), characters that become
// several, and what trimming and decoding make of ill-formed bytes.
TEST(UnicodeTables, TextsComeOutAsIcuMakesThem) {
    const std::string texts[] = {
        "",
        "HELLO World",
        "\xCE\xA3",                            // Σ alone
        "\xCE\x9F\xCE\xA3",                    // ΟΣ: final
        "\xCE\x9F\xCE\xA3\xCE\x9F",            // ΟΣΟ: not final
        "\xCE\x9F\xCE\xA3 \xCE\x9F",           // final before a blank
        "\xCE\x9F\xCE\xA3'",                   // a case-ignorable after it
        "\xCE\x9F'\xCE\xA3",                   // and before it
        "'\xCE\xA3",                           // nothing cased before
        "A\xCE\xA3.",                          // Latin then sigma
        "\xC4\xB0stanbul",                     // İ becomes i + combining dot
        "\xE1\xBA\x9E",                        // ẞ
        "\xF0\x90\x90\x80\xF0\x90\x90\x81",    // Deseret capitals
        "\xE2\x80\x83 padded \xE3\x80\x80\n",  // em space, ideographic space
        "bad \xFF bytes \xC3",
        "\xE0\x80\xAF overlong",
        "\xED\xA0\x80 surrogate",
        "\xF4\x90\x80\x80 above the range",
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(unicode_tables::lower_case(text), lower_case(text)) << text;
        const bool valid = text.find('\xFF') == std::string::npos &&
                           text.find("\xE0\x80") == std::string::npos &&
                           text.find("\xED\xA0") == std::string::npos &&
                           text.find("\xF4\x90") == std::string::npos && !text.ends_with('\xC3');
        if (valid) {
            EXPECT_EQ(unicode_tables::trim_white_space(text), trim_white_space(text)) << text;
        }
        for (std::size_t offset = 0; offset < text.size();) {
            std::size_t table_next = 0;
            std::size_t icu_next = 0;
            EXPECT_EQ(unicode_tables::decode_utf8_at(text, offset, table_next),
                      decode_utf8_at(text, offset, icu_next))
                << text << " at " << offset;
            EXPECT_EQ(table_next, icu_next) << text << " at " << offset;
            offset = icu_next;
        }
    }
}

}  // namespace
}  // namespace torlu::platform
