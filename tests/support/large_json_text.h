#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace torlu::testing {

// The shapes of JSON text whose values cost most memory for their size.
inline constexpr std::string_view kLargeJsonShapes[] = {"[0,0,…]", "[[],[],…]", "{\"0\":0,…}"};

// A text of the shape, `bytes` long or a few bytes more.
inline std::string large_json_text(std::string_view shape,
                                   std::size_t bytes = std::size_t{1} << 20) {
    const bool keys = shape.starts_with('{');
    std::string text(1, shape.front());
    for (std::size_t index = 0; text.size() < bytes; ++index) {
        if (keys) {
            text += "\"" + std::to_string(index) + "\":0,";
        } else {
            text += shape == "[0,0,…]" ? "0," : "[],";
        }
    }
    text.back() = keys ? '}' : ']';
    return text;
}

}  // namespace torlu::testing
