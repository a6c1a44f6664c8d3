#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace torlu::platform {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);
// Where the first character that is not strict UTF-8 starts; nothing for valid text.
std::optional<std::size_t> first_invalid_utf8(std::string_view bytes);

}  // namespace torlu::platform
