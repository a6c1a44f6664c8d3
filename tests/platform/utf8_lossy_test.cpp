/*
 * Checks that bytes become UTF-8 text by keeping valid sequences and putting the replacement
 * character in place of each byte that cannot start one.
 */
#include "platform/utf8_lossy.h"

#include <gtest/gtest.h>

namespace torlu::platform {
namespace {

TEST(Utf8Lossy, ReplacesEachByteThatStartsNoValidSequence) {
    struct Case {
        std::string_view bytes;
        std::string_view text;
    };
    // Invalid bytes are replaced one by one. A truncated two-byte lead gives one replacement,
    // while the three-byte cut, the overlong form and the surrogate give one replacement per byte.
    const Case cases[] = {
        {"", ""},
        {"/home/ana/torlu.db", "/home/ana/torlu.db"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xC3", "\xEF\xBF\xBD"},                                  // cut short at the end
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // each byte on its own
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_utf8_lossy(c.bytes), c.text);
    }
}

}  // namespace
}  // namespace torlu::platform
