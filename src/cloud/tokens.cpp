/*
 * Accepts exactly 43 characters, each an ASCII letter, digit, '-' or '_'; any other length or
 * character fails.
 */
#include "cloud/tokens.h"

#include <algorithm>

namespace torlu::cloud {

bool is_opaque_token(std::string_view text) {
    return text.size() == 43 && std::ranges::all_of(text, [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
           });
}

}  // namespace torlu::cloud
