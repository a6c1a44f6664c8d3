#include <iostream>
#include <string>
#include <vector>

#include "frame/headless/invoke_runner.h"
#include "platform/http_client.h"
#include "platform/memory_reserve.h"
#include "platform/program_arguments.h"
#include "platform/standard_streams.h"
#include "platform/system_environment.h"

// Runs one page command headlessly: JSON in, JSON out (UTF-8 either way), side effects on
// stderr.
int main(int argc, char** argv) {
    torlu::platform::keep_memory_reserve();
    torlu::platform::init_http_globally();
    const torlu::platform::Utf8StandardStreams streams;
    const auto args = torlu::platform::program_arguments(argc, argv);
    if (!args) {
        std::cerr << "torlu-invoke: " << args.error() << '\n';
        return torlu::headless::kExitUsage;
    }
    auto request = torlu::headless::parse_invoke_request(*args);
    if (!request) {
        std::cerr << request.error() << '\n';
        return torlu::headless::kExitUsage;
    }
    const torlu::platform::SystemEnvironment env;
    return torlu::headless::run_invoke(*request, env, std::cout, std::cerr);
}
