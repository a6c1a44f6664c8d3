#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace torlu::platform::unicode_tables {

// The Unicode rules of unicode_text.h over tables generated at build time from ICU, for systems
// whose own Unicode library the program cannot link. Same answers as the ICU form.

struct CodeRange {
    char32_t first;
    char32_t last;
};

// A character's full lower-case mapping on its own: up to three characters, the rest zero.
struct LowerMapping {
    char32_t code;
    char32_t lower[3];
};

// Generated.
extern const CodeRange kWhiteSpace[];
extern const std::size_t kWhiteSpaceCount;
extern const CodeRange kAlphanumeric[];
extern const std::size_t kAlphanumericCount;
extern const CodeRange kCased[];
extern const std::size_t kCasedCount;
extern const CodeRange kCaseIgnorable[];
extern const std::size_t kCaseIgnorableCount;
extern const LowerMapping kLowerMappings[];
extern const std::size_t kLowerMappingsCount;

// The UTF-8 bytes of one code point.
std::string encode_utf8(char32_t code);

std::int32_t decode_utf8_at(std::string_view text, std::size_t offset, std::size_t& next);
std::string_view trim_white_space(std::string_view text);
std::string lower_case(std::string_view text);
bool is_letter_or_number(char32_t code);
bool is_white_space(char32_t code);

}  // namespace torlu::platform::unicode_tables
