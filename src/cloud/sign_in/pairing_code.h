#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace torlu::cloud {

// The 32 characters a pairing code is made of: the digits 2 to 9 and the capital letters
// without I and O, which read alike with 1 and 0.
inline constexpr std::string_view kPairingAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";

// The code as the service expects it, from the code as the user typed it: blanks around it
// (any Unicode white space) dropped and ASCII letters capitalised. Anything but six characters
// of the alphabet then is refused with "Enter the 6-character code shown in your browser".
std::expected<std::string, std::string> read_pairing_code(std::string_view typed);

}  // namespace torlu::cloud
