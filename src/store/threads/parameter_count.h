/*
 * Builds the message "Got <given>, needed <needed>" for a query bound with the wrong parameter
 * count.
 */
#pragma once

#include <cstddef>
#include <string>

namespace torlu::store {

inline std::string wrong_parameter_count_text(std::size_t given, int needed) {
    return "Wrong number of parameters passed to query. Got " + std::to_string(given) +
           ", needed " + std::to_string(needed);
}

}  // namespace torlu::store
