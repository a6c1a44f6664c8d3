#pragma once

#include <memory>

#include "frame/fake/fake_context.h"
#include "platform/fake/loopback_only_http_client.h"
#include "platform/system_services.h"

namespace torlu::testing {

// The fake context's cloud with the system's client made as the program makes it: its requests
// stop once the application quits. Point a context's `cloud` at `platform`.
struct QuitAwareCloud {
    explicit QuitAwareCloud(FakeContext& base)
        : http(platform::make_system_http_client_factory({.give_up = &base.state.shutting_down})),
          loopback(*http),
          platform{loopback, base.sealer, base.random} {}

    std::unique_ptr<platform::HttpClientFactory> http;
    platform::LoopbackOnlyHttpClientFactory loopback;
    platform::CloudPlatform platform;
};

}  // namespace torlu::testing
