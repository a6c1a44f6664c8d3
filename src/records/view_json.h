#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "records/json.h"

// Value forms shared by the view-record writers.
namespace torlu::views {

// A float the pages can read: NaN and infinities have no JSON number, so they go out as null.
inline OrderedJson float_value(double value) {
    return std::isfinite(value) ? OrderedJson(value) : OrderedJson(nullptr);
}

inline OrderedJson optional_text(const std::optional<std::string>& text) {
    return text ? OrderedJson(*text) : OrderedJson(nullptr);
}

template <typename T, typename ToJson>
OrderedJson list_value(const std::vector<T>& items, ToJson to_json) {
    OrderedJson list = OrderedJson::array();
    for (const auto& item : items) {
        list.push_back(to_json(item));
    }
    return list;
}

inline OrderedJson text_list(const std::vector<std::string>& items) {
    return list_value(items, [](const std::string& item) { return OrderedJson(item); });
}

}  // namespace torlu::views
