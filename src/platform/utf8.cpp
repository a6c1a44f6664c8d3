/*
 * Validates strict UTF-8 by decoding each multi-byte sequence and then rejecting overlong values,
 * surrogates and anything above U+10FFFF. is_valid_utf8 is just the absence of a first failure.
 */
#include "platform/utf8.h"

#include <cstdint>
#include <optional>

namespace torlu::platform {

std::optional<std::size_t> first_invalid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        std::uint32_t minimum = 0;
        // Leads C0 and C1 pass this mask but always decode below the 0x80 minimum. For example C0
        // 80 gives 0 and is reported at its lead.
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            minimum = 0x10000;
        } else {
            return i;
        }
        // A sequence cut short by the end of the bytes is reported at its lead.
        if (i + length > n) {
            return i;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return i;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return i;
        }
        i += length;
    }
    return std::nullopt;
}

bool is_valid_utf8(std::string_view bytes) {
    return !first_invalid_utf8(bytes).has_value();
}

}  // namespace torlu::platform
