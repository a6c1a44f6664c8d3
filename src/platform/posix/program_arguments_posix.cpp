#include <string>
#include <utility>

#include "platform/program_arguments.h"
#include "platform/utf8.h"

namespace torlu::platform {

std::expected<std::vector<std::string>, std::string> program_arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int index = 1; index < argc; ++index) {
        std::string argument(argv[index]);
        if (!is_valid_utf8(argument)) {
            return std::unexpected("argument " + std::to_string(index) +
                                   " cannot be read: it holds bytes that are not UTF-8, which "
                                   "is no Unicode text");
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

}  // namespace torlu::platform
