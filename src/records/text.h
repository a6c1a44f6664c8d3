#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torlu::text {

// Removes leading and trailing characters with the Unicode White_Space property.
std::string_view trim(std::string_view text);

// Full Unicode lower-case mapping (one character may become several).
std::string to_lower(std::string_view text);

// ASCII-only lower-casing, the way SQL's lower() folds letters.
std::string to_ascii_lower(std::string_view text);

bool is_valid_utf8(std::string_view bytes);

// Unicode Alphabetic, or a number (Nd, Nl, No).
bool is_alphanumeric(char32_t code);

// The pieces between the characters for which `is_word_char` is false, in order. Two separators
// in a row give an empty piece; bytes that are not UTF-8 count as separators.
std::vector<std::string_view> split_words(std::string_view text, bool (*is_word_char)(char32_t));

// Number of Unicode scalar values in valid UTF-8 text.
std::size_t count_chars(std::string_view text);

// The first `count` characters of valid UTF-8 text, never cutting one in half.
std::string_view first_chars(std::string_view text, std::size_t count);

}  // namespace torlu::text
