#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "records/json.h"
#include "records/record_json.h"

// The JSON form of records and plain values. Every key of a record is always present: a float
// that is NaN or infinite and an absent optional text are null, a list is an array of its items'
// forms, a record inside a record its own form.
namespace torlu::record_json {

template <typename J>
concept JsonValue = nlohmann::detail::is_basic_json<J>::value;

template <typename T>
inline constexpr bool is_optional = false;
template <typename T>
inline constexpr bool is_optional<std::optional<T>> = true;

template <typename T>
inline constexpr bool is_list = false;
template <typename T>
inline constexpr bool is_list<std::vector<T>> = true;

template <JsonValue J, typename T>
J field_value(const T& value) {
    if constexpr (std::is_floating_point_v<T>) {
        return std::isfinite(value) ? J(value) : J(nullptr);
    } else if constexpr (is_optional<T>) {
        return value ? field_value<J>(*value) : J(nullptr);
    } else if constexpr (is_list<T>) {
        J list = J::array();
        for (const auto& item : value) {
            list.push_back(field_value<J>(item));
        }
        return list;
    } else {
        return J(value);
    }
}

}  // namespace torlu::record_json

namespace torlu {

// A record, a list of records or a plain value in the pages' form.
template <typename T>
OrderedJson to_ordered_json(const T& value) {
    return record_json::field_value<OrderedJson>(value);
}

// The same in the value form, keys sorted byte-wise.
template <typename T>
Json to_sorted_json(const T& value) {
    return record_json::field_value<Json>(value);
}

}  // namespace torlu

#define TORLU_RECORD_JSON_FIELD(field) \
    out[#field] = ::torlu::record_json::field_value<J>(record.field);

// Defines the JSON forms TORLU_DECLARE_RECORD_JSON declared; use it in the record's .cpp, in the
// namespace of `Type`.
#define TORLU_RECORD_JSON(Type, ...)                                                    \
    template <::torlu::record_json::JsonValue J>                                        \
    static void to_json_fields_of(J& out, const Type& record) {                         \
        out = J::object();                                                              \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(TORLU_RECORD_JSON_FIELD, __VA_ARGS__)) \
    }                                                                                   \
    void to_json(::torlu::OrderedJson& out, const Type& record) {                       \
        to_json_fields_of(out, record);                                                 \
    }                                                                                   \
    void to_json(::torlu::Json& out, const Type& record) {                              \
        to_json_fields_of(out, record);                                                 \
    }
