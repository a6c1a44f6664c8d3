#pragma once

#include <memory>

#include "platform/http_client.h"

namespace torlu::platform {

// Lets requests through to loopback addresses only, so that no test reaches the network even
// when it forgets to name a fake service: anything else fails like a connection that was refused.
class LoopbackOnlyHttpClientFactory final : public HttpClientFactory {
  public:
    explicit LoopbackOnlyHttpClientFactory(const HttpClientFactory& inner) : inner_(inner) {}

    std::expected<std::unique_ptr<HttpClient>, std::string> build() const override {
        auto client = inner_.build();
        if (!client) {
            return client;
        }
        return std::make_unique<Guard>(std::move(*client));
    }

  private:
    class Guard final : public HttpClient {
      public:
        explicit Guard(std::unique_ptr<HttpClient> inner) : inner_(std::move(inner)) {}
        std::expected<HttpResponse, std::string> send(const HttpRequest& request) override {
            if (!request.direct) {
                return std::unexpected("tests reach loopback addresses only");
            }
            return inner_->send(request);
        }

      private:
        std::unique_ptr<HttpClient> inner_;
    };

    const HttpClientFactory& inner_;
};

}  // namespace torlu::platform
