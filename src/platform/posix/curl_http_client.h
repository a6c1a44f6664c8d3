#pragma once

#include "platform/http_client.h"

namespace torlu::platform {

// The libcurl form: one easy handle per attempt.
class CurlHttpClientFactory final : public HttpClientFactory {
  public:
    explicit CurlHttpClientFactory(HttpLimits limits = {}) : limits_(limits) {}
    std::expected<std::unique_ptr<HttpClient>, std::string> build() const override;

  private:
    HttpLimits limits_;
};

}  // namespace torlu::platform
