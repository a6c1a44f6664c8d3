#pragma once

#include <string>
#include <string_view>

namespace torlu::store::detail {

// Replaces every occurrence of `from`, scanning left to right without overlaps.
inline std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (true) {
        const std::size_t hit = text.find(from, start);
        if (hit == std::string_view::npos) {
            out.append(text.substr(start));
            return out;
        }
        out.append(text.substr(start, hit - start));
        out.append(to);
        start = hit + from.size();
    }
}

}  // namespace torlu::store::detail
