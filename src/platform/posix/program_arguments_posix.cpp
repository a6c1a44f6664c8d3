/*
 * Collects each argument after the program name as a string, and fails on the first one that is
 * not valid UTF-8, reporting its index.
 */
#include <string>
#include <utility>

#include "platform/program_arguments.h"
#include "platform/utf8.h"

namespace torlu::platform {

std::expected<std::vector<std::string>, std::string> program_arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    // Index 0 is the program's own path, so it is skipped.
    for (int index = 1; index < argc; ++index) {
        std::string argument(argv[index]);
        if (!is_valid_utf8(argument)) {
            return std::unexpected(unreadable_argument_text(index, "bytes that are not UTF-8"));
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

}  // namespace torlu::platform
