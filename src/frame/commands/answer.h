#pragma once

#include <expected>
#include <string>
#include <type_traits>
#include <utility>

#include "frame/commands/invocation.h"
#include "records/json_form.h"

namespace torlu::commands {

// A body's result as the answer to the page: flags, numbers and texts as themselves, records in
// the JSON form they declare, lists as arrays; an error text unchanged; nothing answers null.
template <typename T>
CommandAnswer to_answer(const T& value) {
    return to_ordered_json(value);
}

template <typename T>
CommandAnswer to_answer(const std::expected<T, std::string>& outcome) {
    if (!outcome) {
        return std::unexpected(outcome.error());
    }
    if constexpr (std::is_void_v<T>) {
        return OrderedJson(nullptr);
    } else {
        return to_ordered_json(*outcome);
    }
}

// An answer a body made in its JSON form itself, handed on as it is.
inline CommandAnswer to_answer(std::expected<OrderedJson, std::string>&& outcome) {
    return std::move(outcome);
}

}  // namespace torlu::commands
