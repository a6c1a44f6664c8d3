#pragma once

#include <nlohmann/json.hpp>

namespace torlu {

// Records sent to the pages keep their declaration order; values built as values (event payloads,
// the export file) use byte-wise sorted keys, which std::map gives `Json` for free.
using OrderedJson = nlohmann::ordered_json;
using Json = nlohmann::json;

// Compact text with whole floats written with a fraction ("65.0") and NaN or infinities as null.
template <typename J>
std::string to_compact_text(const J& value) {
    return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

}  // namespace torlu
