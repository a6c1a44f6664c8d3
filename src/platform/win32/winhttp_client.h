#pragma once

#include "platform/http_client.h"

namespace torlu::platform {

// WinHTTP with the system's TLS and certificate store: one session per attempt, redirects and
// cookies off, no user agent.
class WinHttpClientFactory final : public HttpClientFactory {
  public:
    explicit WinHttpClientFactory(HttpLimits limits = {}) : limits_(limits) {}
    std::expected<std::unique_ptr<HttpClient>, std::string> build() const override;

  private:
    HttpLimits limits_;
};

}  // namespace torlu::platform
