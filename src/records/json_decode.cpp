/*
 * Checks each JSON value's kind before taking it out, so a value of the wrong kind becomes a
 * reader message instead of reaching nlohmann's get. Each reader returns either the value or a
 * message from invalid_type or invalid_value, whose found part describe writes. The compound
 * readers, read_optional_string and read_string_list, pass on the error of their inner read_string
 * unchanged.
 */
#include "records/json_decode.h"

#include <limits>

#include "records/json.h"

namespace torlu::json_decode {

// A scalar shows its text as dump writes it, so a string keeps its quotes and escapes, while
// numbers and booleans go in backticks; containers are named only by their kind.
std::string describe(const OrderedJson& value) {
    switch (value.type()) {
        case OrderedJson::value_t::null:
            return "null";
        case OrderedJson::value_t::boolean:
            return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        case OrderedJson::value_t::number_integer:
        case OrderedJson::value_t::number_unsigned:
            return "integer `" + value.dump() + "`";
        case OrderedJson::value_t::number_float:
            return "floating point `" + value.dump() + "`";
        case OrderedJson::value_t::string:
            return "string " + value.dump();
        case OrderedJson::value_t::array:
            return "sequence";
        case OrderedJson::value_t::object:
            return "map";
        default:
            return "unexpected value";
    }
}

Error invalid_type(const OrderedJson& value, std::string_view expected) {
    return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

Error invalid_value(const OrderedJson& value, std::string_view expected) {
    return "invalid value: " + describe(value) + ", expected " + std::string(expected);
}

Error invalid_length(std::size_t length, std::string_view expected) {
    return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

Error missing_field(std::string_view key) {
    return "missing field `" + std::string(key) + "`";
}

Error duplicate_field(std::string_view key) {
    return "duplicate field `" + std::string(key) + "`";
}

Result<bool> read_bool(const OrderedJson& value) {
    if (!value.is_boolean()) {
        return std::unexpected(invalid_type(value, "a boolean"));
    }
    return value.get<bool>();
}

Result<std::string> read_string(const OrderedJson& value) {
    if (!value.is_string()) {
        return std::unexpected(invalid_type(value, "a string"));
    }
    return value.get<std::string>();
}

Result<std::optional<std::string>> read_optional_string(const OrderedJson& value) {
    // null is checked before read_string, so it reads as absent rather than as an invalid type.
    if (value.is_null()) {
        return std::optional<std::string>();
    }
    auto text = read_string(value);
    if (!text) {
        return std::unexpected(text.error());
    }
    return std::optional<std::string>(std::move(*text));
}

Result<std::int64_t> read_i64(const OrderedJson& value) {
    // nlohmann counts an unsigned number as an integer too, so this branch takes only numbers
    // stored signed; a non-negative parsed number is stored unsigned and is handled below.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        // For example, 9223372036854775808 is stored unsigned and is one above the i64 maximum, so
        // it gives an invalid value rather than an invalid type.
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::unexpected(invalid_value(value, "i64"));
        }
        return static_cast<std::int64_t>(number);
    }
    return std::unexpected(invalid_type(value, "i64"));
}

Result<std::uint32_t> read_u32(const OrderedJson& value) {
    // A signed value of zero or more is also read through uint64; a negative integer, or
    // 4294967296, is an invalid value, while a float or any other kind is an invalid type.
    if (value.is_number_unsigned() ||
        (value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::numeric_limits<std::uint32_t>::max()) {
            return std::unexpected(invalid_value(value, "u32"));
        }
        return static_cast<std::uint32_t>(number);
    }
    if (value.is_number_integer()) {
        return std::unexpected(invalid_value(value, "u32"));
    }
    return std::unexpected(invalid_type(value, "u32"));
}

Result<double> read_f64(const OrderedJson& value) {
    if (!value.is_number()) {
        return std::unexpected(invalid_type(value, "f64"));
    }
    return value.get<double>();
}

Result<std::vector<std::string>> read_string_list(const OrderedJson& value) {
    if (!value.is_array()) {
        return std::unexpected(invalid_type(value, "a sequence"));
    }
    std::vector<std::string> list;
    // Room for the whole array is reserved up front; the first element that is not a string ends
    // the read with its own error.
    list.reserve(value.size());
    for (const auto& element : value) {
        auto text = read_string(element);
        if (!text) {
            return std::unexpected(text.error());
        }
        list.push_back(std::move(*text));
    }
    return list;
}

}  // namespace torlu::json_decode
