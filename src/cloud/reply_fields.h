#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/json.h"

namespace torlu::cloud {

// A member of a service reply that holds a string. A reply that is not an object, a missing
// member and a value of any other type all count as absent.
inline std::optional<std::string> text_member(const OrderedJson& reply, std::string_view key) {
    if (!reply.is_object()) {
        return std::nullopt;
    }
    const auto found = reply.find(key);
    if (found == reply.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

}  // namespace torlu::cloud
