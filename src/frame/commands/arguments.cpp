/*
 * Reads one command's arguments by key and type out of its JSON argument set. `required` finds the
 * value under a key, `decode` runs a type's reader on it, and `invalid` puts the key and command
 * in front of any reader error. Every typed accessor goes through `decode`, so a missing key or a
 * non-object argument set fails before any reader runs. `json_value` skips the reader and hands
 * back a reference that stays valid only while the argument set does.
 */
#include "frame/commands/arguments.h"

#include "records/json.h"
#include "records/json_decode.h"

namespace torlu::commands {

// Example: key `hours`, command `snooze_thread` and reason R give "invalid args `hours` for
// command `snooze_thread`: R".
std::string Arguments::invalid(std::string_view key, std::string_view reason) const {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command_) +
           "`: " + std::string(reason);
}

ArgResult<const OrderedJson*> Arguments::required(std::string_view key) const {
    // Checked before the lookup so that an array or scalar argument set gets its own message
    // rather than a missing-key one.
    if (!args_.is_object()) {
        return std::unexpected(invalid(
            key, "command " + std::string(command_) + " expected a JSON object of arguments"));
    }
    const auto found = args_.find(key);
    if (found == args_.end()) {
        return std::unexpected(invalid(
            key, "command " + std::string(command_) + " missing required key " + std::string(key)));
    }
    // The pointer aims into `args_`, so it is valid only as long as the caller's argument set is.
    return &*found;
}

template <typename T, typename Reader>
ArgResult<T> Arguments::decode(std::string_view key, Reader reader) const {
    auto value = required(key);
    // A lookup error already carries the invalid-args prefix, so it is passed on as it is;
    // wrapping it again would double the prefix.
    if (!value) {
        return std::unexpected(value.error());
    }
    auto decoded = reader(**value);
    // Reader errors are bare reasons; only here do they gain the key and command.
    if (!decoded) {
        return std::unexpected(invalid(key, decoded.error()));
    }
    return std::move(*decoded);
}

ArgResult<std::string> Arguments::text(std::string_view key) const {
    return decode<std::string>(key, json_decode::read_string);
}

ArgResult<std::optional<std::string>> Arguments::optional_text(std::string_view key) const {
    // An absent key answers no value without calling the reader, a present null is left to the
    // reader, and a non-object set falls through so that `required` reports it.
    if (args_.is_object() && !args_.contains(key)) {
        return std::optional<std::string>();
    }
    return decode<std::optional<std::string>>(key, json_decode::read_optional_string);
}

ArgResult<double> Arguments::number(std::string_view key) const {
    return decode<double>(key, json_decode::read_f64);
}

ArgResult<std::int64_t> Arguments::integer(std::string_view key) const {
    return decode<std::int64_t>(key, json_decode::read_i64);
}

ArgResult<bool> Arguments::flag(std::string_view key) const {
    return decode<bool>(key, json_decode::read_bool);
}

ArgResult<std::vector<std::string>> Arguments::text_list(std::string_view key) const {
    return decode<std::vector<std::string>>(key, json_decode::read_string_list);
}

ArgResult<UserSettings> Arguments::user_settings(std::string_view key) const {
    return decode<UserSettings>(key, decode_user_settings);
}

ArgResult<policy::GatePolicy> Arguments::gate_policy(std::string_view key) const {
    return decode<policy::GatePolicy>(key, policy::decode_gate_policy);
}

ArgResult<std::reference_wrapper<const OrderedJson>> Arguments::json_value(
    std::string_view key) const {
    // Same lookup as `decode` but with no reader, so the value is never copied.
    auto value = required(key);
    if (!value) {
        return std::unexpected(value.error());
    }
    return std::cref(**value);
}

}  // namespace torlu::commands
