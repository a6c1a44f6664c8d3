/*
 * Turns the text between an address's authority markers into its serialised host by one of three
 * paths. `parse_host` picks the path: bracketed text goes to `parse_ipv6`; a non-special scheme
 * gets `parse_opaque_host`; a special scheme's text is percent-decoded, mapped to ASCII by IDNA,
 * screened for forbidden code points and, if its last label looks numeric, handed to `parse_ipv4`.
 * The IPv4 path shares `split_dots` between deciding (`ends_in_a_number`) and parsing. Both
 * address parsers answer normalised text, so equal addresses written differently compare equal.
 */
#include "cloud/url_host.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "cloud/url.h"
#include "cloud/url_chars.h"
#include "cloud/url_percent.h"
#include "platform/idna.h"

namespace torlu::cloud {
namespace {

bool is_hex_digit(char c) {
    return hex_value(c) >= 0;
}

// A byte in this set may not appear anywhere in a host; opaque hosts are checked against it,
// domains against the wider set below.
bool is_forbidden_host_code_point(unsigned char c) {
    switch (c) {
        case 0x00:
        case '\t':
        case '\n':
        case '\r':
        case ' ':
        case '#':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|':
            return true;
        default:
            return false;
    }
}

// Domains also refuse every C0 control, DEL and "%", since a domain has already been
// percent-decoded before this check.
bool is_forbidden_domain_code_point(unsigned char c) {
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// Fills eight 16-bit pieces, recording in `compress` the piece index where "::" stood, then shifts
// the pieces after it to the end.
std::optional<std::string> parse_ipv6(std::string_view input) {
    std::array<std::uint16_t, 8> address{};
    int piece = 0;
    std::optional<int> compress;
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return k < input.size() ? input[k] : '\0'; };
    // A leading ":" must be "::"; it takes piece 0 as the start of the compressed run, so compress
    // = 1 and piece = 1.
    if (at(i) == ':') {
        if (at(i + 1) != ':') {
            return std::nullopt;
        }
        i += 2;
        compress = ++piece;
    }
    while (i < input.size()) {
        if (piece == 8) {
            return std::nullopt;
        }
        if (input[i] == ':') {
            if (compress) {
                return std::nullopt;
            }
            ++i;
            compress = ++piece;
            continue;
        }
        std::uint32_t value = 0;
        int length = 0;
        while (length < 4 && i < input.size() && is_hex_digit(input[i])) {
            value = value * 16 + static_cast<std::uint32_t>(hex_value(input[i]));
            ++i;
            ++length;
        }
        if (at(i) == '.') {
            if (length == 0) {
                return std::nullopt;
            }
            i -= static_cast<std::size_t>(length);
            // An embedded IPv4 address fills two pieces, so it can only start at piece 6 or
            // earlier.
            if (piece > 6) {
                return std::nullopt;
            }
            int numbers_seen = 0;
            while (i < input.size()) {
                std::optional<std::uint32_t> ipv4_piece;
                if (numbers_seen > 0) {
                    if (input[i] == '.' && numbers_seen < 4) {
                        ++i;
                    } else {
                        return std::nullopt;
                    }
                }
                if (!is_ascii_digit(at(i))) {
                    return std::nullopt;
                }
                while (is_ascii_digit(at(i))) {
                    const std::uint32_t number = static_cast<std::uint32_t>(input[i] - '0');
                    if (!ipv4_piece) {
                        ipv4_piece = number;
                    } else if (*ipv4_piece == 0) {
                        return std::nullopt;
                    } else {
                        ipv4_piece = *ipv4_piece * 10 + number;
                    }
                    if (*ipv4_piece > 255) {
                        return std::nullopt;
                    }
                    ++i;
                }
                // Each of the four numbers is shifted into the current piece as a byte; after the
                // second and fourth the piece is complete.
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) {
                    ++piece;
                }
            }
            if (numbers_seen != 4) {
                return std::nullopt;
            }
            break;
        }
        // A ":" must be followed by more input, so a trailing single ":" fails; anything else that
        // is not the end fails too.
        if (at(i) == ':') {
            ++i;
            if (i >= input.size()) {
                return std::nullopt;
            }
        } else if (i < input.size()) {
            return std::nullopt;
        }
        address[piece] = static_cast<std::uint16_t>(value);
        ++piece;
    }
    // With "1::2", piece ends at 2 and compress at 1: one swap moves the 2 from piece 1 to piece
    // 7, leaving zeros between.
    if (compress) {
        int swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }

    // The longest run of two or more zero pieces (the first of equals) is written "::".
    int best_start = -1;
    // Starting at 1 means a lone zero piece is never compressed; ">" keeps the first of equally
    // long runs.
    int best_length = 1;
    for (int start = 0; start < 8;) {
        if (address[start] != 0) {
            ++start;
            continue;
        }
        int end = start;
        while (end < 8 && address[end] == 0) {
            ++end;
        }
        if (end - start > best_length) {
            best_start = start;
            best_length = end - start;
        }
        start = end;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "[";
    bool ignore_zero = false;
    for (int k = 0; k < 8; ++k) {
        if (ignore_zero && address[k] == 0) {
            continue;
        }
        ignore_zero = false;
        // "::" is written as ":" after a piece, whose own ":" precedes it; zeros of the run are
        // then skipped. All zeros but a final 1 gives "[::1]".
        if (k == best_start) {
            out += k == 0 ? "::" : ":";
            ignore_zero = true;
            continue;
        }
        std::string digits;
        std::uint16_t value = address[k];
        do {
            digits.insert(digits.begin(), kHex[value % 16]);
            value = static_cast<std::uint16_t>(value / 16);
        } while (value != 0);
        out += digits;
        if (k != 7) {
            out += ':';
        }
    }
    out += ']';
    return out;
}

// One part of an IPv4 address: decimal, octal after a leading "0", hex after "0x".
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
    if (input.empty()) {
        return std::nullopt;
    }
    int radix = 10;
    // "0x" selects hex; a leading "0" with more after it selects octal, so "0" alone stays decimal
    // and "08" fails.
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    // A bare "0x" or the octal prefix's rest being empty reads as zero.
    if (input.empty()) {
        return 0;
    }
    std::uint64_t value = 0;
    for (const char c : input) {
        int digit = -1;
        if (radix == 16 && is_hex_digit(c)) {
            digit = hex_value(c);
        } else if (is_ascii_digit(c) && c - '0' < radix) {
            digit = c - '0';
        }
        if (digit < 0) {
            return std::nullopt;
        }
        // Past 2^32 the address fails anyway; stop before the value could overflow.
        value = std::min<std::uint64_t>(
            value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit),
            std::uint64_t{1} << 40);
    }
    return value;
}

// Always returns at least one part; "a.b." gives "a", "b" and an empty last part.
std::vector<std::string_view> split_dots(std::string_view input) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = input.find('.', start);
        parts.push_back(input.substr(start, dot - start));
        if (dot == std::string_view::npos) {
            return parts;
        }
        start = dot + 1;
    }
}

// Decides whether a special host must be an IPv4 address: the last label, ignoring one trailing
// empty label, is all decimal digits or "0x" plus hex digits ("0x" alone counts).
bool ends_in_a_number(std::string_view input) {
    auto parts = split_dots(input);
    if (parts.back().empty()) {
        if (parts.size() == 1) {
            return false;
        }
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) {
        return true;
    }
    return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
           last.substr(2).find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// A trailing dot is allowed once ("1.2.3.4." parses); an empty part elsewhere fails in
// `parse_ipv4_number`.
std::optional<std::string> parse_ipv4(std::string_view input) {
    auto parts = split_dots(input);
    if (parts.back().empty() && parts.size() > 1) {
        parts.pop_back();
    }
    if (parts.size() > 4) {
        return std::nullopt;
    }
    std::vector<std::uint64_t> numbers;
    for (const auto part : parts) {
        auto number = parse_ipv4_number(part);
        if (!number) {
            return std::nullopt;
        }
        numbers.push_back(*number);
    }
    // Every part but the last is one byte; the last fills all remaining bytes.
    for (std::size_t k = 0; k + 1 < numbers.size(); ++k) {
        if (numbers[k] > 255) {
            return std::nullopt;
        }
    }
    const std::size_t free_bytes = 5 - numbers.size();
    if (numbers.back() >= (std::uint64_t{1} << (8 * free_bytes))) {
        return std::nullopt;
    }
    std::uint64_t address = numbers.back();
    for (std::size_t k = 0; k + 1 < numbers.size(); ++k) {
        address += numbers[k] << (8 * (3 - k));
    }
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xFF);
        if (shift != 0) {
            out += '.';
        }
    }
    return out;
}

// "%" is allowed here because it is kept as written, not decoded; only C0 controls and non-ASCII
// bytes are encoded.
std::optional<std::string> parse_opaque_host(std::string_view input) {
    for (const char c : input) {
        if (c != '%' && is_forbidden_host_code_point(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    return percent_encode(input, PercentEncodeSet::C0Control);
}

}  // namespace

// An input of "[" alone fails, since its last byte is not "]"; "[]" reaches `parse_ipv6` empty and
// fails there for lack of eight pieces.
std::optional<std::string> parse_host(std::string_view input, bool special) {
    if (!input.empty() && input.front() == '[') {
        if (input.back() != ']') {
            return std::nullopt;
        }
        return parse_ipv6(input.substr(1, input.size() - 2));
    }
    if (!special) {
        return parse_opaque_host(input);
    }
    // Decoding comes first so that an encoded forbidden byte such as "%2F" is caught by the check
    // below.
    auto ascii = platform::domain_to_ascii(percent_decode(input));
    if (!ascii) {
        return std::nullopt;
    }
    for (const char c : *ascii) {
        if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    // A host like "example.123" goes to the IPv4 parser and fails there rather than being kept as
    // a domain.
    if (ends_in_a_number(*ascii)) {
        return parse_ipv4(*ascii);
    }
    return ascii;
}

}  // namespace torlu::cloud
