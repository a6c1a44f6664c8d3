#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace torlu::seeder {

// `prefix` followed by `number` in decimal, zero-padded to `width` digits.
std::string numbered(std::string_view prefix, std::uint64_t number, int width);

// Event ids sort in capture order, as the collector's do, which also keeps the primary-key index
// append-only while a million of them are written.
inline std::string event_id(std::size_t index) {
    return numbered("evt_", index, 10);
}

inline std::string thread_id(std::size_t index) {
    return numbered("thr_", index, 6);
}

// FNV-1a: a stable hash for tokens derived from texts (std::hash differs between libraries).
std::uint64_t fnv1a(std::string_view text);

// `digits` lower-case hexadecimal digits of `value`, the low digits last.
std::string hex_digits(std::uint64_t value, int digits);

}  // namespace torlu::seeder
