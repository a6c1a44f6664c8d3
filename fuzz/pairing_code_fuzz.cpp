// The pairing code as the user types it: any text gives a code or the one refusal; a code is six
// characters of the alphabet, and typing it again, in lower case with blanks around it, gives the
// same code.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cloud/sign_in/pairing_code.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto code = torlu::cloud::read_pairing_code(text);
    if (!code) {
        if (code.error() != "Enter the 6-character code shown in your browser") {
            std::abort();
        }
        return 0;
    }
    if (code->size() != 6 ||
        code->find_first_not_of(torlu::cloud::kPairingAlphabet) != std::string::npos) {
        std::abort();
    }
    std::string retyped = *code;
    std::ranges::transform(retyped, retyped.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    auto again = torlu::cloud::read_pairing_code(" \t" + retyped + "\r\n\u3000");
    if (!again || *again != *code) {
        std::abort();
    }
    return 0;
}
