#include <string>

#include "records/json.h"

namespace torlu {
namespace {

// At `at` stands an exponent's sign or first digit, just after the "e" of a number; writes the
// exponent without a "+" and without leading zeros to `out` and returns where it ends.
std::size_t copy_exponent(const std::string& text, std::size_t at, std::string& out) {
    if (text[at] == '-') {
        out += '-';
        ++at;
    } else if (text[at] == '+') {
        ++at;
    }
    const std::size_t digits = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        ++at;
    }
    std::size_t first = digits;
    while (first + 1 < at && text[first] == '0') {
        ++first;
    }
    out.append(text, first, at - first);
    return at;
}

}  // namespace

std::string shortest_number_exponents(std::string text) {
    // Most texts hold no exponent at all: leave them untouched without a copy.
    if (text.find("e+") == std::string::npos && text.find("e-") == std::string::npos) {
        return text;
    }
    std::string out;
    out.reserve(text.size());
    bool in_string = false;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (in_string) {
            out += c;
            ++at;
            if (c == '\\' && at < text.size()) {
                out += text[at++];
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        out += c;
        ++at;
        if (c == '"') {
            in_string = true;
        } else if ((c == 'e' || c == 'E') && at < text.size()) {
            // Outside strings an "e" is either part of a number or of true/false, never
            // followed by a sign or digit in the latter.
            const char next = text[at];
            if (next == '+' || next == '-' || (next >= '0' && next <= '9')) {
                at = copy_exponent(text, at, out);
            }
        }
    }
    return out;
}

}  // namespace torlu
