#include "platform/program_arguments.h"

namespace torlu::platform {

std::expected<std::vector<std::string>, std::string> program_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace torlu::platform
