#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torlu::store {

// The settings row keeps its lists as JSON text. A JSON array of strings (white space around it
// allowed) gives its elements in order, duplicates kept; any other text gives the empty list.
// Memory that runs short while it is read throws std::bad_alloc.
std::vector<std::string> parse_json_string_list(std::string_view text);

}  // namespace torlu::store
