#include "frame/startup/launch_args.h"

#include "platform/utf8_lossy.h"

namespace torlu {

std::vector<std::string> launch_arguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(platform::to_utf8_lossy(argv[i] == nullptr ? "" : argv[i]));
    }
    return arguments;
}

}  // namespace torlu
