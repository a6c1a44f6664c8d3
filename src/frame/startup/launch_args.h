#pragma once

#include <string>
#include <vector>

namespace torlu {

// The process arguments as texts, program path first. Bytes that are not UTF-8 become U+FFFD,
// so everything after start-up can treat the list as text.
std::vector<std::string> launch_arguments(int argc, const char* const* argv);

}  // namespace torlu
