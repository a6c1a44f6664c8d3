#include <iostream>
#include <string>
#include <vector>

#include "frame/headless/invoke_runner.h"
#include "platform/http_client.h"
#include "platform/standard_streams.h"
#include "platform/system_environment.h"

// Runs one page command headlessly: JSON in, JSON out, side effects on stderr.
int main(int argc, char** argv) {
    torlu::platform::init_http_globally();
    torlu::platform::use_binary_standard_streams();
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto request = torlu::headless::parse_invoke_request(args);
    if (!request) {
        std::cerr << request.error() << '\n';
        return torlu::headless::kExitUsage;
    }
    const torlu::platform::SystemEnvironment env;
    return torlu::headless::run_invoke(*request, env, std::cout, std::cerr);
}
