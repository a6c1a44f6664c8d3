/*
 * Decides, for each of the URL Standard's percent-encode sets, which bytes are written as "%XX",
 * and reverses that encoding. The query set is the base of the path and userinfo sets;
 * `percent_encode` runs `append_percent_encoded` over each byte, testing membership with
 * `in_percent_encode_set`.
 */
#include "cloud/url_percent.h"

#include "cloud/url.h"
#include "cloud/url_chars.h"

namespace torlu::cloud {
namespace {

bool in_query_set(unsigned char c) {
    return c < 0x21 || c > 0x7E || c == '"' || c == '#' || c == '<' || c == '>';
}

bool in_path_set(unsigned char c) {
    return in_query_set(c) || c == '?' || c == '`' || c == '{' || c == '}';
}

}  // namespace

// Bytes above 0x7E, including every non-ASCII byte, are in every set; only the lower bound and
// added punctuation differ.
bool in_percent_encode_set(unsigned char c, PercentEncodeSet set) {
    switch (set) {
        case PercentEncodeSet::C0Control:
            // Space is left out here, unlike the other sets, which start at 0x21.
            return c < 0x20 || c > 0x7E;
        case PercentEncodeSet::Fragment:
            return c < 0x21 || c > 0x7E || c == '"' || c == '<' || c == '>' || c == '`';
        case PercentEncodeSet::Query:
            return in_query_set(c);
        case PercentEncodeSet::SpecialQuery:
            return in_query_set(c) || c == '\'';
        case PercentEncodeSet::Path:
            return in_path_set(c);
        case PercentEncodeSet::Userinfo:
            return in_path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
                   (c >= '[' && c <= '^') || c == '|';
    }
    return false;
}

void append_percent_encoded(std::string& out, char byte, PercentEncodeSet set) {
    const auto c = static_cast<unsigned char>(byte);
    if (!in_percent_encode_set(c, set)) {
        out += byte;
        return;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Hex digits are upper-case, so a space becomes "%20" and a byte 0xE9 becomes "%E9".
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

std::string percent_encode(std::string_view text, PercentEncodeSet set) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        append_percent_encoded(out, c, set);
    }
    return out;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // `i + 2 < size` needs both digits present: "%4" at the end stays literal, while "%41"
        // becomes "A".
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace torlu::cloud
