#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace torlu::platform {

// Standard base64 with "=" padding (RFC 4648 section 4).
std::string base64_encode(std::span<const unsigned char> bytes);
// Strict: only the canonical padded form is accepted (no blanks, no missing or extra padding,
// no stray bits in the last character), so a text has exactly one byte sequence and back.
std::optional<std::string> base64_decode(std::string_view text);

// URL-safe base64 without padding (RFC 4648 section 5), as tokens and file names use it.
std::string base64url_encode(std::span<const unsigned char> bytes);
// Strict like base64_decode: unpadded, canonical, URL-safe alphabet only.
std::optional<std::string> base64url_decode(std::string_view text);

inline std::span<const unsigned char> as_bytes(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

}  // namespace torlu::platform
