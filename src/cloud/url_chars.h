#pragma once

namespace torlu::cloud {

// The ASCII character classes the URL parsers share; bytes of other encodings are in none.
inline bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

inline bool is_ascii_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A hexadecimal digit's value, or -1 for any other character.
inline int hex_value(char c) {
    if (is_ascii_digit(c)) {
        return c - '0';
    }
    if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
        return (c | 0x20) - 'a' + 10;
    }
    return -1;
}

}  // namespace torlu::cloud
