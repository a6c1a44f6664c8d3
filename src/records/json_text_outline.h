#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace torlu {

// What one quick pass over JSON text tells the strict reader before it builds anything. Only
// meaningful for valid JSON; any other text fails the parse anyway.
struct JsonTextOutline {
    // The ordinals, among the numbers of the text, of those written "-0": nlohmann reads that as
    // the integer 0 and drops the sign.
    std::vector<std::size_t> negative_zeros;
    // The number of members of each object, objects in the order they open: an object's storage
    // is made its full size at once instead of growing, which would copy its const keys each
    // time. Empty unless the text's tokens come in an order JSON allows, up to its end and with
    // nothing but blanks after the value: a size counted in any other text could ask for far
    // more room than the text will ever fill.
    std::vector<std::size_t> object_sizes;
};

// The pass stops where the nesting reaches `max_depth`, as the parse does, and then holds no
// sizes.
JsonTextOutline outline_json_text(std::string_view text, std::size_t max_depth);

}  // namespace torlu
