/*
 * Encodes bytes as base64, either in the standard alphabet with padding or in the URL-safe
 * alphabet without it, and decodes both strictly. Encoding turns each three bytes into four
 * characters and gives a short tail of one or two bytes two or three characters. Decoding builds
 * one reverse table per alphabet, on first use. The padded decoder strips the padding, then both
 * feed six bits per character into a buffer and take out a byte whenever eight bits are gathered.
 */
#include "platform/base64.h"

#include <array>
#include <cstdint>

namespace torlu::platform {
namespace {

constexpr std::string_view kStandard =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlSafe =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encode(std::span<const unsigned char> bytes, std::string_view alphabet, bool pad) {
    std::string out;
    // Four characters per started group of three bytes: exact for padded output and an upper bound
    // for unpadded output.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Packs the three bytes big-endian into 24 bits; the shifts 18, 12, 6 and 0 then pick four
        // six-bit indices.
        const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) {
            out += alphabet[(group >> shift) & 63];
        }
    }
    // One leftover byte gives two characters, plus "==" when padded, and two give three characters
    // plus "=". For example, "M" (0x4D) gives indices 19 and 16, so "TQ==".
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t group = bytes[i] << 16;
        if (rest == 2) {
            group |= bytes[i + 1] << 8;
        }
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        if (rest == 2) {
            out += alphabet[(group >> 6) & 63];
        }
        if (pad) {
            out.append(3 - rest, '=');
        }
    }
    return out;
}

std::array<int, 256> reverse_table(std::string_view alphabet) {
    std::array<int, 256> table;
    // -1 marks every byte outside the alphabet, "=" among them.
    table.fill(-1);
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    }
    return table;
}

// Decodes unpadded text; refuses a length that no byte count gives and leftover bits that are
// not zero, either of which would let two texts stand for the same bytes.
std::optional<std::string> decode_unpadded(std::string_view text,
                                           const std::array<int, 256>& table) {
    // A lone last character carries only six bits, too few for a byte.
    if (text.size() % 4 == 1) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const int value = table[static_cast<unsigned char>(c)];
        if (value < 0) {
            return std::nullopt;
        }
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        // Only the low `bits` bits of the buffer are still unread; older bits may shift out of the
        // 32 bits without harm.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    // Leftover bits must be zero. "TR" gives the byte "M" with the bits 0001 left over, so it is
    // refused and only "TQ" stands for "M".
    if ((buffer & ((1u << bits) - 1)) != 0) {
        return std::nullopt;
    }
    return out;
}

}  // namespace

std::string base64_encode(std::span<const unsigned char> bytes) {
    return encode(bytes, kStandard, true);
}

std::string base64url_encode(std::span<const unsigned char> bytes) {
    return encode(bytes, kUrlSafe, false);
}

std::optional<std::string> base64_decode(std::string_view text) {
    static const std::array<int, 256> table = reverse_table(kStandard);
    // Padded text always comes in whole groups of four characters.
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    // At most two trailing "=" are stripped. Any other "=" reaches the table as an invalid
    // character and is refused.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    return decode_unpadded(text.substr(0, text.size() - padding), table);
}

std::optional<std::string> base64url_decode(std::string_view text) {
    // No length check here: unpadded text of any length passes on, and decode_unpadded refuses the
    // impossible ones.
    static const std::array<int, 256> table = reverse_table(kUrlSafe);
    return decode_unpadded(text, table);
}

}  // namespace torlu::platform
