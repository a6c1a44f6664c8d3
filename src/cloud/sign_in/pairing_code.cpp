/*
 * Normalises a typed pairing code and checks it against the alphabet.
 */
#include "cloud/sign_in/pairing_code.h"

#include <algorithm>

#include "cloud/fail.h"
#include "records/text.h"

namespace torlu::cloud {

std::expected<std::string, std::string> read_pairing_code(std::string_view typed) {
    std::string code(text::trim(typed));
    // Only ASCII a to z change; any other character stays as typed, so "é" fails the alphabet
    // check.
    std::ranges::transform(code, code.begin(), [](char c) {
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    });
    if (code.size() != 6 || code.find_first_not_of(kPairingAlphabet) != std::string::npos) {
        return fail("Enter the 6-character code shown in your browser");
    }
    return code;
}

}  // namespace torlu::cloud
