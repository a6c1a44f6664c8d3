#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "records/json.h"
#include "records/parsed_json.h"

namespace torlu {

// The error of a reader that ran out of memory: a passing failure, unlike a text that is broken.
inline constexpr std::string_view kNotEnoughMemoryText = "not enough memory to read the text";

// Parses exactly one JSON value, more strictly than nlohmann's own DOM parser: a byte-order mark
// or any byte after the value but blanks is an error (a NUL too, where nlohmann stops reading),
// nesting of `max_depth` or more levels is an error, and a key repeated inside an object is kept
// as a second entry (nlohmann would silently keep the last one), so each decoder decides whether
// a repeat is allowed. A text too large for the memory left is an error as well, never an
// exception, and the value read is freed without asking for memory.
std::expected<ParsedJson, std::string> parse_strict_json(std::string_view text,
                                                         std::size_t max_depth = 128);

// The strict reader, but a repeated key keeps its first place and its last value, as the
// service's answers are read.
std::expected<ParsedJson, std::string> parse_strict_json_last_wins(std::string_view text,
                                                                   std::size_t max_depth = 128);

// Parses the arguments of a call the way a page's own JSON reader does (a leading byte-order mark
// is skipped; a repeated key keeps its first place and its last value), with the strict reader's
// nesting limit, so no argument text, however deep, can exhaust the stack of a later walk.
std::expected<ParsedJson, std::string> parse_call_arguments(std::string_view text,
                                                            std::size_t max_depth = 128);

// Both readers take "-0" as the float -0.0, not as the integer 0: a negative form is never
// read as a count.

using JsonEntries =
    std::vector<OrderedJson::object_t::value_type, OrderedJson::object_t::allocator_type>;

// The entries of an object in stored order, repeats included.
inline const JsonEntries& object_entries(const OrderedJson& object) {
    return object.get_ref<const OrderedJson::object_t&>();
}
inline JsonEntries& object_entries(OrderedJson& object) {
    return object.get_ref<OrderedJson::object_t&>();
}

}  // namespace torlu
