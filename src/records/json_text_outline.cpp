#include "records/json_text_outline.h"

#include <array>
#include <cstdint>

namespace torlu {
namespace {

constexpr std::size_t kNotAnObject = static_cast<std::size_t>(-1);

// What each byte means to the pass outside strings; a table, since the pass looks at every byte.
enum class ByteKind : std::uint8_t { Other, Quote, Open, Close, Colon, NumberStart, NumberPart };

constexpr std::array<ByteKind, 256> kByteKinds = [] {
    std::array<ByteKind, 256> kinds{};
    kinds['"'] = ByteKind::Quote;
    kinds['{'] = ByteKind::Open;
    kinds['['] = ByteKind::Open;
    kinds['}'] = ByteKind::Close;
    kinds[']'] = ByteKind::Close;
    kinds[':'] = ByteKind::Colon;
    kinds['-'] = ByteKind::NumberStart;
    for (char digit = '0'; digit <= '9'; ++digit) {
        kinds[static_cast<unsigned char>(digit)] = ByteKind::NumberStart;
    }
    for (const char part : {'+', '.', 'e', 'E'}) {
        kinds[static_cast<unsigned char>(part)] = ByteKind::NumberPart;
    }
    return kinds;
}();

ByteKind kind_of(char c) {
    return kByteKinds[static_cast<unsigned char>(c)];
}

// The position after the string whose opening quote is just before `at`.
std::size_t skip_string(std::string_view text, std::size_t at) {
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            return at + 1;
        }
        at += c == '\\' ? 2 : 1;
    }
    return at;
}

}  // namespace

JsonTextOutline outline_json_text(std::string_view text, std::size_t max_depth) {
    JsonTextOutline outline;
    // The open containers, innermost last: an object's index in object_sizes, or kNotAnObject.
    std::vector<std::size_t> open;
    std::size_t ordinal = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        switch (kind_of(c)) {
            case ByteKind::Quote:
                at = skip_string(text, at + 1);
                continue;
            case ByteKind::NumberStart: {
                const std::size_t start = at;
                while (at < text.size() && kind_of(text[at]) >= ByteKind::NumberStart) {
                    ++at;
                }
                if (text.substr(start, at - start) == "-0") {
                    outline.negative_zeros.push_back(ordinal);
                }
                ++ordinal;
                continue;
            }
            case ByteKind::Open:
                if (open.size() + 1 >= max_depth) {
                    return outline;
                }
                open.push_back(c == '[' ? kNotAnObject : outline.object_sizes.size());
                if (c == '{') {
                    outline.object_sizes.push_back(0);
                }
                break;
            case ByteKind::Close:
                if (!open.empty()) {
                    open.pop_back();
                }
                break;
            case ByteKind::Colon:
                if (!open.empty() && open.back() != kNotAnObject) {
                    ++outline.object_sizes[open.back()];
                }
                break;
            case ByteKind::NumberPart:
            case ByteKind::Other:
                break;
        }
        ++at;
    }
    return outline;
}

}  // namespace torlu
