/*
 * Builds the seeder's identifiers and token parts: zero-padded decimal ids, an FNV-1a text hash
 * and fixed-width hex.
 */
#include "ids.h"

namespace torlu::seeder {

std::string numbered(std::string_view prefix, std::uint64_t number, int width) {
    std::string digits = std::to_string(number);
    std::string result(prefix);
    // Padding only widens: numbered("evt_", 42, 10) gives "evt_0000000042", and a longer number is
    // kept whole.
    if (static_cast<int>(digits.size()) < width) {
        result.append(static_cast<std::size_t>(width) - digits.size(), '0');
    }
    result += digits;
    return result;
}

std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ULL;
    }
    return hash;
}

std::string hex_digits(std::uint64_t value, int digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Digits are filled from the right and cut to length: hex_digits(0x12345, 4) gives "2345".
    std::string result(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i) {
        result[static_cast<std::size_t>(i)] = kHex[value & 0xF];
        value >>= 4;
    }
    return result;
}

}  // namespace torlu::seeder
