#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace torlu::platform {

// The Unicode rules the text helpers follow, from the system's Unicode library.

// The character that starts at `offset` of UTF-8 text, with `next` set to the offset after it.
// An ill-formed sequence reads as one unit of its maximal valid prefix and gives a negative value.
std::int32_t decode_utf8_at(std::string_view text, std::size_t offset, std::size_t& next);

// Removes leading and trailing characters with the White_Space property.
std::string_view trim_white_space(std::string_view text);

// The full lower-case mapping (one character may become several; a final capital sigma becomes
// the final form). Ill-formed sequences become U+FFFD.
std::string lower_case(std::string_view text);

// Alphabetic, or a number (Nd, Nl, No).
bool is_letter_or_number(char32_t code);

}  // namespace torlu::platform
