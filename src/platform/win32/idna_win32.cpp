#include <windows.h>

#include <algorithm>

#include "platform/idna.h"
#include "platform/win32/wide_text.h"

namespace torlu::platform {
namespace {

void ascii_lower(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
}

bool is_ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

std::optional<std::wstring> idn_call(int(WINAPI* call)(DWORD, LPCWSTR, int, LPWSTR, int),
                                     const std::wstring& input) {
    const int length = call(0, input.c_str(), static_cast<int>(input.size()), nullptr, 0);
    if (length <= 0) {
        return std::nullopt;
    }
    std::wstring output(static_cast<std::size_t>(length), L'\0');
    if (call(0, input.c_str(), static_cast<int>(input.size()), output.data(), length) <= 0) {
        return std::nullopt;
    }
    return output;
}

// A label in the punycode form must decode to a valid name that encodes back to the same label;
// IdnToAscii alone passes such labels through unchecked.
bool punycode_labels_are_valid(const std::string& lower) {
    std::size_t start = 0;
    while (start <= lower.size()) {
        const std::size_t end = std::min(lower.find('.', start), lower.size());
        const std::string label = lower.substr(start, end - start);
        if (label.starts_with("xn--")) {
            const auto decoded = idn_call(IdnToUnicode, widen(label));
            const auto encoded = decoded ? idn_call(IdnToAscii, *decoded) : std::nullopt;
            if (!encoded) {
                return false;
            }
            std::string again = narrow(*encoded);
            ascii_lower(again);
            if (again != label) {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

// Windows' own IDNA conversion (IdnToAscii, UTS #46 mapping since Windows 8), without the STD3
// rules and without unassigned code points.
std::optional<std::string> domain_to_ascii(std::string_view domain) {
    if (domain.empty()) {
        return std::nullopt;
    }
    // ASCII names map to themselves lower-cased under UTS #46, once their punycode labels are
    // known to be valid; only the others need the system's IDNA tables.
    if (is_ascii(domain)) {
        std::string out(domain);
        ascii_lower(out);
        if (!punycode_labels_are_valid(out)) {
            return std::nullopt;
        }
        return out;
    }
    const auto ascii = idn_call(IdnToAscii, widen(domain));
    if (!ascii) {
        return std::nullopt;
    }
    std::string out = narrow(*ascii);
    // IdnToAscii keeps the case of ASCII letters; the URL rules lower-case the host.
    ascii_lower(out);
    if (out.empty()) {
        return std::nullopt;
    }
    return out;
}

}  // namespace torlu::platform
