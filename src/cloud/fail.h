#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace torlu::cloud {

// A refusal carrying one of the fixed texts the user is shown.
inline std::unexpected<std::string> fail(std::string_view text) {
    return std::unexpected(std::string(text));
}

}  // namespace torlu::cloud
