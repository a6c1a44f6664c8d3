#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace torlu::testing {

// Bytes after a complete JSON value, and whether a reader takes the text with them: JSON blanks
// alone are taken; any other byte is refused, a NUL included, where a reader that stops at a
// NUL would take the value before it and drop the rest unread.
struct TrailingBytes {
    std::string name;
    std::string bytes;
    bool accepted = false;

    friend void PrintTo(const TrailingBytes& trailing, std::ostream* out) { *out << trailing.name; }
};

inline std::vector<TrailingBytes> trailing_bytes_cases() {
    using namespace std::string_literals;
    return {
        {"Nothing", "", true},
        {"Blanks", " \t\r\n", true},
        {"Nul", "\0"s, false},
        {"NulThenHtml", "\0<html>garbage</html>"s, false},
        {"NulThenExponent", "\0e308"s, false},
        {"NulAfterBlanks", " \r\n\0"s, false},
        {"BlanksAfterNul", "\0 \n"s, false},
        {"Letter", "x", false},
        {"ControlByte", "\x01", false},
        {"FormFeed", "\f", false},
        {"NoBreakSpace", "\xC2\xA0", false},
        {"SecondValue", " {}", false},
        {"Brace", "}", false},
    };
}

// Names each case of a table run over `trailing_bytes_cases`.
struct TrailingBytesName {
    std::string operator()(const ::testing::TestParamInfo<TrailingBytes>& info) const {
        return info.param.name;
    }
};

}  // namespace torlu::testing
