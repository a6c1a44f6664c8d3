#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "frame/commands/answer.h"
#include "frame/commands/command_table.h"
#include "records/json.h"

// The pieces one row of the command table is written with: its name and argument keys as
// template arguments, the body as a function pointer, and the arm that joins them generated
// from the row.
namespace torlu::commands {

// A text fixed at compile time, so a row's name and argument keys can be template arguments.
template <std::size_t N>
struct FixedText {
    char text[N]{};
    consteval FixedText(const char (&literal)[N]) { std::copy_n(literal, N, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

// Argument readers by type, each naming the key it reads. A row lists them in the order the
// body takes them; they run in that order and the first failure is the answer.
namespace arg {

template <FixedText Key, auto Read>
struct Reader {
    static auto read(const Call& call) { return (call.args.*Read)(Key.view()); }
};

template <FixedText Key>
using Text = Reader<Key, &Arguments::text>;
// Absent and null both read as no value.
template <FixedText Key>
using OptionalText = Reader<Key, &Arguments::optional_text>;
template <FixedText Key>
using Number = Reader<Key, &Arguments::number>;
template <FixedText Key>
using Integer = Reader<Key, &Arguments::integer>;
template <FixedText Key>
using Flag = Reader<Key, &Arguments::flag>;
template <FixedText Key>
using TextList = Reader<Key, &Arguments::text_list>;
template <FixedText Key>
using Settings = Reader<Key, &Arguments::user_settings>;
template <FixedText Key>
using Gates = Reader<Key, &Arguments::gate_policy>;
// Any JSON value, handed to the body by reference.
template <FixedText Key>
using Value = Reader<Key, &Arguments::json_value>;

// The window whose page made the call. The shell only delivers calls from its own windows, so a
// miss means the window went away while its call was on the way.
struct CallingWindow {
    static ArgResult<std::reference_wrapper<ShellWindow>> read(const Call& call) {
        ShellWindow* window = call.context.shell.window(call.window_label);
        if (window == nullptr) {
            return std::unexpected("window not found: " + std::string(call.window_label));
        }
        return std::ref(*window);
    }
};

}  // namespace arg

namespace row_detail {

// Runs `work` with every reader's value, reading them in order and stopping at the first failure.
template <typename Work>
CommandAnswer with_values(const Call&, Work&& work) {
    return work();
}

template <typename First, typename... Rest, typename Work>
CommandAnswer with_values(const Call& call, Work&& work) {
    auto value = First::read(call);
    if (!value) {
        return std::unexpected(std::move(value.error()));
    }
    return with_values<Rest...>(call, [&](auto&... later) { return work(*value, later...); });
}

// A body takes the Context first, unless it needs nothing but its arguments (a window's own
// operations).
template <auto Body, typename... Values>
decltype(auto) call_body(Context& context, Values&... values) {
    if constexpr (std::is_invocable_v<decltype(Body), Context&, Values&...>) {
        return std::invoke(Body, context, values...);
    } else {
        return std::invoke(Body, values...);
    }
}

template <FixedText Name, auto Body, typename... Readers>
CommandAnswer arm(const Call& call) {
    return with_values<Readers...>(call, [&](auto&... values) -> CommandAnswer {
        if constexpr (std::is_void_v<decltype(call_body<Body>(call.context, values...))>) {
            call_body<Body>(call.context, values...);
            return OrderedJson(nullptr);
        } else {
            return to_answer(call_body<Body>(call.context, values...));
        }
    });
}

}  // namespace row_detail

// One row of the command table: the name, the body and its argument readers in order, where the
// work runs and, for the sign-ins, the text answered when the work ends without a result.
template <FixedText Name, auto Body, typename... Readers>
constexpr CommandEntry command(RunsOn runs_on, std::string_view interrupted_text = {}) {
    return CommandEntry{Name.view(), runs_on, &row_detail::arm<Name, Body, Readers...>,
                        interrupted_text};
}

}  // namespace torlu::commands
