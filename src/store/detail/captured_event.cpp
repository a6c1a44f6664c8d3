/*
 * Reads what the collector recorded. EventPayload parses one payload_json leniently, and its typed
 * getters all go through find. read_event_text checks that a text column holds valid UTF-8 before
 * a view uses it.
 */
#include "store/detail/captured_event.h"

#include "records/json.h"
#include "records/strict_json.h"
#include "records/text.h"

namespace torlu::store {

EventPayload EventPayload::parse(std::string_view payload_json) {
    EventPayload payload;
    auto parsed = parse_strict_json(payload_json);
    // A parse failure or a non-object leaves value_ at its default, which find treats as having no
    // keys.
    if (parsed && parsed->json().is_object()) {
        payload.value_ = std::move(*parsed);
    }
    return payload;
}

const OrderedJson* EventPayload::find(std::string_view key) const {
    if (!value_.json().is_object()) {
        return nullptr;
    }
    // A repeated key reads as its last occurrence, as a map built from the text would keep it.
    const OrderedJson* found = nullptr;
    for (const auto& [name, value] : object_entries(value_.json())) {
        if (name == key) {
            found = &value;
        }
    }
    return found;
}

std::optional<std::string> EventPayload::text(std::string_view key) const {
    const OrderedJson* value = find(key);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::optional<bool> EventPayload::flag(std::string_view key) const {
    const OrderedJson* value = find(key);
    if (value == nullptr || !value->is_boolean()) {
        return std::nullopt;
    }
    return value->get<bool>();
}

std::string EventPayload::char_length_text() const {
    const OrderedJson* value = find("char_length");
    if (value == nullptr) {
        return "?";
    }
    if (value->is_string()) {
        return value->get<std::string>();
    }
    // Unsigned is tested first so a value above the int64 range still prints exactly; a negative
    // integer, a float or a boolean falls through to "?", so -3 shows as "?".
    if (value->is_number_unsigned()) {
        return std::to_string(value->get<std::uint64_t>());
    }
    if (value->is_number_integer() && value->get<std::int64_t>() >= 0) {
        return std::to_string(value->get<std::int64_t>());
    }
    return "?";
}

DbResult<std::string> read_event_text(const Statement& statement, int index) {
    auto value = statement.column_text(index);
    // Only a successful read is checked; bytes that are not valid UTF-8 turn it into an error
    // naming the column, e.g. "Invalid UTF-8 text at index: 2".
    if (value && !text::is_valid_utf8(*value)) {
        return std::unexpected("Invalid UTF-8 text at index: " + std::to_string(index));
    }
    return value;
}

}  // namespace torlu::store
