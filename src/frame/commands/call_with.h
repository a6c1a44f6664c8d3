#pragma once

#include <utility>

#include "frame/commands/answer.h"
#include "frame/commands/arguments.h"

namespace torlu::commands {

// Argument readers by type, each naming the key it reads. `call_with` runs them in the order the
// arm lists them and stops at the first failure, so the body runs only with every value read.
namespace arg {
struct Text {
    std::string_view key;
    auto operator()(const Arguments& args) const { return args.text(key); }
};
struct OptionalText {
    std::string_view key;
    auto operator()(const Arguments& args) const { return args.optional_text(key); }
};
struct Number {
    std::string_view key;
    auto operator()(const Arguments& args) const { return args.number(key); }
};
struct Integer {
    std::string_view key;
    auto operator()(const Arguments& args) const { return args.integer(key); }
};
struct Flag {
    std::string_view key;
    auto operator()(const Arguments& args) const { return args.flag(key); }
};
struct TextList {
    std::string_view key;
    auto operator()(const Arguments& args) const { return args.text_list(key); }
};
struct Settings {
    std::string_view key;
    auto operator()(const Arguments& args) const { return args.user_settings(key); }
};
struct Gates {
    std::string_view key;
    auto operator()(const Arguments& args) const { return args.gate_policy(key); }
};
struct Value {
    std::string_view key;
    auto operator()(const Arguments& args) const { return args.json_value(key); }
};
}  // namespace arg

template <typename Body>
CommandAnswer call_with(const Arguments&, Body&& body) {
    return to_answer(body());
}

template <typename Body, typename First, typename... Rest>
CommandAnswer call_with(const Arguments& args, Body&& body, const First& first,
                        const Rest&... rest) {
    auto value = first(args);
    if (!value) {
        return std::unexpected(value.error());
    }
    return call_with(
        args, [&](const auto&... later) { return body(*value, later...); }, rest...);
}

}  // namespace torlu::commands
