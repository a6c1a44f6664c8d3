#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace torlu::testing {

// Runs `scenario` in a forked child and answers the text it ends with (its verdict). A child that
// has said nothing by `deadline` is killed, and the verdict says it was still waiting. For
// scenarios that change the process (its namespaces, its bus) or may hang in a library call.
std::string verdict_of_child(const std::function<std::string()>& scenario,
                             std::chrono::seconds deadline);

}  // namespace torlu::testing
