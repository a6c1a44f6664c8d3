#include <expected>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "frame/headless/invoke_runner.h"
#include "frame/headless/memory_short_answer.h"
#include "platform/http_client.h"
#include "platform/memory_reserve.h"
#include "platform/program_arguments.h"
#include "platform/standard_streams.h"
#include "platform/system_environment.h"

namespace {

// The request as the arguments give it, or the exit code of a usage error (said on stderr) or of
// memory too short to read them.
std::expected<torlu::headless::InvokeRequest, int> read_request(int argc, char** argv) {
    try {
        const auto args = torlu::platform::program_arguments(argc, argv);
        if (!args) {
            std::cerr << "torlu-invoke: " << args.error() << '\n';
            return std::unexpected(torlu::headless::kExitUsage);
        }
        auto request = torlu::headless::parse_invoke_request(*args);
        if (!request) {
            std::cerr << request.error() << '\n';
            return std::unexpected(torlu::headless::kExitUsage);
        }
        return std::move(*request);
    } catch (const std::bad_alloc&) {
        // Answered as a command that ran out of memory, named as the usage puts it, first.
        torlu::headless::write_memory_short_answer(std::cout, argc > 1 ? argv[1] : "");
        return std::unexpected(torlu::headless::kExitRejected);
    }
}

}  // namespace

// Runs one page command headlessly: JSON in, JSON out (UTF-8 either way), side effects on
// stderr.
int main(int argc, char** argv) {
    torlu::platform::keep_memory_reserve();
    torlu::platform::init_http_globally();
    const torlu::platform::Utf8StandardStreams streams;
    const auto request = read_request(argc, argv);
    if (!request) {
        return request.error();
    }
    const torlu::platform::SystemEnvironment env;
    return torlu::headless::run_invoke(*request, env, std::cout, std::cerr);
}
