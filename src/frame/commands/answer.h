#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <type_traits>

#include "frame/commands/invocation.h"
#include "records/user_settings.h"

namespace torlu::commands {

// A body's value in the JSON form the page receives: nothing as null, flags, integers and texts
// as themselves, records in their declaration-order form.
inline OrderedJson to_result_json(bool value) {
    return value;
}
inline OrderedJson to_result_json(std::int64_t value) {
    return value;
}
inline OrderedJson to_result_json(const std::string& value) {
    return value;
}
inline OrderedJson to_result_json(const UserSettings& value) {
    return user_settings_to_json(value);
}
inline OrderedJson to_result_json(const OrderedJson& value) {
    return value;
}

// A body's outcome as the answer to the page: its value, or its error text unchanged.
template <typename T>
CommandAnswer to_answer(const std::expected<T, std::string>& outcome) {
    if (!outcome) {
        return std::unexpected(outcome.error());
    }
    if constexpr (std::is_void_v<T>) {
        return OrderedJson(nullptr);
    } else {
        return to_result_json(*outcome);
    }
}

}  // namespace torlu::commands
