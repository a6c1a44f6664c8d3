/*
 * Implements the Unicode text rules over generated range and mapping tables. UTF-8 is decoded one
 * code point at a time by decode_utf8_at, which trim_white_space and lower_case both build on.
 * Property questions are answered by binary search over sorted, non-overlapping CodeRange tables.
 * lower_case decodes the whole text first, because the final-sigma rule must look at the
 * characters on both sides of a capital sigma.
 */
#include "platform/unicode_tables.h"

#include <algorithm>
#include <span>
#include <vector>

namespace torlu::platform::unicode_tables {
namespace {

// Stands in for each ill-formed sequence in lower_case output.
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kFinalSigma = 0x03C2;

// Finds the last range whose first is at or below code, then checks code against its last. With
// ranges {0x09..0x0D, 0x20..0x20}, code 0x0B finds the first range and is inside it, while 0x10
// finds it too but lies past 0x0D.
bool in_ranges(std::span<const CodeRange> ranges, char32_t code) {
    const auto found = std::upper_bound(ranges.begin(), ranges.end(), code,
                                        [](char32_t c, const CodeRange& r) { return c < r.first; });
    return found != ranges.begin() && code <= std::prev(found)->last;
}

bool is_cased(char32_t code) {
    return in_ranges({kCased, kCasedCount}, code);
}

bool is_case_ignorable(char32_t code) {
    return in_ranges({kCaseIgnorable, kCaseIgnorableCount}, code);
}

// The lowest and highest valid second byte after a lead byte; the later ones are 80..BF.
struct SecondByte {
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

// Narrows the second byte where a lead byte alone would allow overlong forms (E0, F0), UTF-16
// surrogates (ED) or code points above U+10FFFF (F4).
SecondByte second_byte_range(unsigned char lead) {
    switch (lead) {
        case 0xE0:
            return {0xA0, 0xBF};
        case 0xED:
            return {0x80, 0x9F};
        case 0xF0:
            return {0x90, 0xBF};
        case 0xF4:
            return {0x80, 0x8F};
        default:
            return {};
    }
}

// Final_Sigma: a cased letter before the sigma and none after it, case-ignorable characters
// skipped on both sides.
bool is_final_sigma(const std::vector<char32_t>& codes, std::size_t index) {
    bool cased_before = false;
    // Walks backwards from index-1 down to 0; the post-decrement in the test keeps the unsigned
    // index from wrapping below zero.
    for (std::size_t i = index; i-- > 0;) {
        if (!is_case_ignorable(codes[i])) {
            cased_before = is_cased(codes[i]);
            break;
        }
    }
    if (!cased_before) {
        return false;
    }
    // The first character after the sigma that is not case-ignorable decides; running off the end
    // means nothing cased follows.
    for (std::size_t i = index + 1; i < codes.size(); ++i) {
        if (!is_case_ignorable(codes[i])) {
            return !is_cased(codes[i]);
        }
    }
    return true;
}

}  // namespace

// Expects a valid scalar value. For example U+03C2 becomes 0xC0|(0x3C2>>6)=0xCF, then
// 0x80|(0x3C2&0x3F)=0x82.
std::string encode_utf8(char32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// offset must be below text.size(). An ill-formed sequence returns -1 with next past its maximal
// valid prefix. For example E2 82 at the end of text gives -1 and next=offset+2. Bytes C0, C1,
// F5..FF or a stray continuation byte give -1 and next=offset+1, so callers always advance.
std::int32_t decode_utf8_at(std::string_view text, std::size_t offset, std::size_t& next) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(offset);
    next = offset + 1;
    if (lead < 0x80) {
        return lead;
    }
    std::size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return -1;
    }
    const SecondByte second = second_byte_range(lead);
    for (std::size_t k = 1; k < length; ++k) {
        // A sequence cut off by the end of text fails here; next stays after the bytes already
        // accepted.
        if (offset + k >= text.size()) {
            return -1;
        }
        const unsigned char continuation = byte(offset + k);
        const unsigned char low = k == 1 ? second.low : 0x80;
        const unsigned char high = k == 1 ? second.high : 0xBF;
        if (continuation < low || continuation > high) {
            return -1;
        }
        code = (code << 6) | (continuation & 0x3F);
        next = offset + k + 1;
    }
    return static_cast<std::int32_t>(code);
}

bool is_white_space(char32_t code) {
    return in_ranges({kWhiteSpace, kWhiteSpaceCount}, code);
}

bool is_letter_or_number(char32_t code) {
    return in_ranges({kAlphanumeric, kAlphanumericCount}, code);
}

// Ill-formed sequences count as non-space and are kept. For example "  a\t" gives "a", while an
// all-space or empty text gives an empty view at its end.
std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool seen_other = false;
    for (std::size_t offset = 0; offset < text.size();) {
        std::size_t next = 0;
        const std::int32_t code = decode_utf8_at(text, offset, next);
        if (code < 0 || !is_white_space(static_cast<char32_t>(code))) {
            if (!seen_other) {
                begin = offset;
                seen_other = true;
            }
            end = next;
        }
        offset = next;
    }
    return seen_other ? text.substr(begin, end - begin) : text.substr(text.size());
}

// lower_bound needs kLowerMappings sorted by code. A code point missing from the table is copied
// unchanged, and the unused zero slots of a mapping are skipped.
std::string lower_case(std::string_view text) {
    std::vector<char32_t> codes;
    codes.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) {
        std::size_t next = 0;
        const std::int32_t code = decode_utf8_at(text, offset, next);
        codes.push_back(code < 0 ? kReplacement : static_cast<char32_t>(code));
        offset = next;
    }
    std::string out;
    out.reserve(text.size());
    const std::span<const LowerMapping> mappings(kLowerMappings, kLowerMappingsCount);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const char32_t code = codes[i];
        // The final form is chosen here, before the table, so a sigma that is not final still
        // takes its ordinary table mapping.
        if (code == kCapitalSigma && is_final_sigma(codes, i)) {
            out += encode_utf8(kFinalSigma);
            continue;
        }
        const auto found =
            std::lower_bound(mappings.begin(), mappings.end(), code,
                             [](const LowerMapping& m, char32_t c) { return m.code < c; });
        if (found == mappings.end() || found->code != code) {
            out += encode_utf8(code);
            continue;
        }
        for (const char32_t lower : found->lower) {
            if (lower != 0) {
                out += encode_utf8(lower);
            }
        }
    }
    return out;
}

}  // namespace torlu::platform::unicode_tables
