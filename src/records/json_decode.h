#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/json_fwd.h"

// Decoding of JSON values into typed fields, with the reader messages the pages and the policy
// file rely on: "invalid type: integer `5`, expected a string", "missing field `syncMode`",
// "invalid length 2, expected struct GatePolicy with 3 elements".
namespace torlu::json_decode {

using Error = std::string;
template <typename T>
using Result = std::expected<T, Error>;

// How a found value is described inside "invalid type: {}, expected {}".
std::string describe(const OrderedJson& value);

Error invalid_type(const OrderedJson& value, std::string_view expected);
Error invalid_value(const OrderedJson& value, std::string_view expected);
Error invalid_length(std::size_t length, std::string_view expected);
Error missing_field(std::string_view key);
Error duplicate_field(std::string_view key);

Result<bool> read_bool(const OrderedJson& value);
Result<std::string> read_string(const OrderedJson& value);
// null reads as no value; anything but a string or null is refused.
Result<std::optional<std::string>> read_optional_string(const OrderedJson& value);
// Integral JSON numbers within the signed 64-bit range; fractions and exponents are refused.
Result<std::int64_t> read_i64(const OrderedJson& value);
Result<std::uint32_t> read_u32(const OrderedJson& value);
// Any JSON number, integers taken as their float value.
Result<double> read_f64(const OrderedJson& value);
Result<std::vector<std::string>> read_string_list(const OrderedJson& value);

// Stores a decoded value in its field; the error text, or an empty text when it was stored.
template <typename T>
std::string assign(Result<T> decoded, T& field) {
    if (!decoded) {
        return decoded.error();
    }
    field = std::move(*decoded);
    return {};
}

}  // namespace torlu::json_decode
