#pragma once

#include <expected>
#include <string>
#include <vector>

namespace torlu::platform {

// The arguments of a UTF-16 command line after the program's name, split as the C run time
// splits them, each as UTF-8; the first argument with an unpaired surrogate fails the whole
// reading with its position.
std::expected<std::vector<std::string>, std::string> arguments_of_command_line(
    const wchar_t* command_line);

}  // namespace torlu::platform
