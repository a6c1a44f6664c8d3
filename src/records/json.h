#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "records/json_fwd.h"

// nlohmann frees a container by first moving its elements into a list as long as the container,
// inside a noexcept destructor: a value freed where memory has run out (while a shortage unwinds,
// or on another thread meanwhile) would end the process there. For the two kinds of value this
// program uses, that teardown is replaced by one that asks for no memory (json_teardown.cpp).
// Declared here, before any use of either kind, as every file that uses them includes this one.
template <>
void nlohmann::ordered_json::json_value::destroy(nlohmann::ordered_json::value_t type);
template <>
void nlohmann::json::json_value::destroy(nlohmann::json::value_t type);

namespace torlu {

// nlohmann writes exponents with a sign and two digits ("1e-07", "1e+20"); the shortest text that
// reads back the same number is "1e-7" and "1e20". Rewrites every exponent of a number in `text`
// (JSON text as nlohmann writes it) in that form; strings are left alone.
std::string shortest_number_exponents(std::string text);

// Compact text with whole floats written with a fraction ("65.0"), exponents in their shortest
// form and NaN or infinities as null.
template <typename J>
std::string to_compact_text(const J& value) {
    return shortest_number_exponents(
        value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace));
}

// The same, laid out with a two-space indent, as files are written.
template <typename J>
std::string to_pretty_text(const J& value) {
    return shortest_number_exponents(
        value.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace));
}

}  // namespace torlu
