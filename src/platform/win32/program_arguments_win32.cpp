/*
 * Ignores argc and argv and splits the process's UTF-16 command line through
 * arguments_of_command_line.
 */
#include <windows.h>

#include "platform/program_arguments.h"
#include "platform/win32/command_line_arguments.h"

namespace torlu::platform {

std::expected<std::vector<std::string>, std::string> program_arguments(int, char**) {
    return arguments_of_command_line(GetCommandLineW());
}

}  // namespace torlu::platform
