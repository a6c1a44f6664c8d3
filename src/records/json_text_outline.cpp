#include "records/json_text_outline.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace torlu {
namespace {

constexpr std::size_t kNotAnObject = static_cast<std::size_t>(-1);

// What each byte means to the pass outside strings; a table, since the pass looks at every byte.
enum class ByteKind : std::uint8_t {
    Other,
    Blank,
    Letter,
    Quote,
    Open,
    Close,
    Colon,
    Comma,
    NumberStart,
    NumberPart
};

constexpr std::array<ByteKind, 256> kByteKinds = [] {
    std::array<ByteKind, 256> kinds{};
    for (const char blank : {' ', '\t', '\n', '\r'}) {
        kinds[static_cast<unsigned char>(blank)] = ByteKind::Blank;
    }
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        kinds[static_cast<unsigned char>(letter)] = ByteKind::Letter;
    }
    kinds['"'] = ByteKind::Quote;
    kinds['{'] = ByteKind::Open;
    kinds['['] = ByteKind::Open;
    kinds['}'] = ByteKind::Close;
    kinds[']'] = ByteKind::Close;
    kinds[':'] = ByteKind::Colon;
    kinds[','] = ByteKind::Comma;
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

// The position after the string whose opening quote is just before `at`, or the end of the text
// when it is not closed.
std::size_t skip_string(std::string_view text, std::size_t at, bool& closed) {
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            closed = true;
            return at + 1;
        }
        at += c == '\\' ? 2 : 1;
    }
    closed = false;
    return text.size();
}

// What may come next where the pass stands.
enum class Expect : std::uint8_t {
    Value,
    ValueOrClose,  // just inside "["
    Key,
    KeyOrClose,  // just inside "{"
    Colon,
    CommaOrClose,
    Nothing,  // the value is complete: blanks alone may follow
};

// The order in which tokens may come: the pass keeps to the grammar of JSON as far as tokens go
// (what a number or a literal spells is left to the parse), so that every member it counts is one
// of well-formed text. `nested` tells whether a container is still open after the token.
class TokenOrder {
  public:
    bool value(bool nested) {
        if (expect_ != Expect::Value && expect_ != Expect::ValueOrClose) {
            return false;
        }
        expect_ = nested ? Expect::CommaOrClose : Expect::Nothing;
        return true;
    }

    // A key where a key goes, else a value.
    bool string(bool nested) {
        if (expect_ == Expect::Key || expect_ == Expect::KeyOrClose) {
            expect_ = Expect::Colon;
            return true;
        }
        return value(nested);
    }

    bool open(bool object) {
        if (expect_ != Expect::Value && expect_ != Expect::ValueOrClose) {
            return false;
        }
        expect_ = object ? Expect::KeyOrClose : Expect::ValueOrClose;
        return true;
    }

    // `object` tells what the token closes.
    bool close(bool object, bool nested) {
        const Expect empty = object ? Expect::KeyOrClose : Expect::ValueOrClose;
        if (expect_ != empty && expect_ != Expect::CommaOrClose) {
            return false;
        }
        expect_ = nested ? Expect::CommaOrClose : Expect::Nothing;
        return true;
    }

    bool colon() {
        if (expect_ != Expect::Colon) {
            return false;
        }
        expect_ = Expect::Value;
        return true;
    }

    bool comma(bool in_object) {
        if (expect_ != Expect::CommaOrClose) {
            return false;
        }
        expect_ = in_object ? Expect::Key : Expect::Value;
        return true;
    }

    bool complete() const { return expect_ == Expect::Nothing; }

  private:
    Expect expect_ = Expect::Value;
};

}  // namespace

JsonTextOutline outline_json_text(std::string_view text, std::size_t max_depth) {
    JsonTextOutline outline;
    // Sizes are kept only for text of well-formed structure: counted in any other, a run of
    // colons would ask for room for as many members, more than the text could ever hold.
    const auto malformed = [&outline] {
        outline.object_sizes.clear();
        return std::move(outline);
    };
    // The open containers, innermost last: an object's index in object_sizes, or kNotAnObject.
    std::vector<std::size_t> open;
    const auto in_object = [&open] { return !open.empty() && open.back() != kNotAnObject; };
    TokenOrder order;
    std::size_t ordinal = 0;
    // The argument reader skips a leading byte-order mark; the strict reader refuses it first.
    std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (at < text.size()) {
        const char c = text[at];
        switch (kind_of(c)) {
            case ByteKind::Blank:
                break;
            case ByteKind::Quote: {
                bool closed = false;
                at = skip_string(text, at + 1, closed);
                if (!closed || !order.string(!open.empty())) {
                    return malformed();
                }
                continue;
            }
            case ByteKind::Letter:
                // true, false or null; which one it spells is the parse's to check.
                while (at < text.size() && text[at] >= 'a' && text[at] <= 'z') {
                    ++at;
                }
                if (!order.value(!open.empty())) {
                    return malformed();
                }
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
                if (!order.value(!open.empty())) {
                    return malformed();
                }
                continue;
            }
            case ByteKind::Open:
                // At the nesting limit the parse stops too, with an error of its own.
                if (open.size() + 1 >= max_depth || !order.open(c == '{')) {
                    return malformed();
                }
                open.push_back(c == '[' ? kNotAnObject : outline.object_sizes.size());
                if (c == '{') {
                    outline.object_sizes.push_back(0);
                }
                break;
            case ByteKind::Close:
                if (open.empty() || in_object() != (c == '}') ||
                    !order.close(c == '}', open.size() > 1)) {
                    return malformed();
                }
                open.pop_back();
                break;
            case ByteKind::Colon:
                if (!order.colon()) {
                    return malformed();
                }
                ++outline.object_sizes[open.back()];
                break;
            case ByteKind::Comma:
                if (!order.comma(in_object())) {
                    return malformed();
                }
                break;
            case ByteKind::NumberPart:
            case ByteKind::Other:
                return malformed();
        }
        ++at;
    }
    if (!order.complete()) {
        return malformed();
    }
    return outline;
}

}  // namespace torlu
