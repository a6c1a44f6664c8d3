#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "platform/http_client.h"

namespace torlu::platform {

// Answers from a script instead of the network and keeps every request it was given. A build
// can be made to fail, and an empty script answers with a transport failure.
class FakeHttpClientFactory final : public HttpClientFactory {
  public:
    std::expected<std::unique_ptr<HttpClient>, std::string> build() const override {
        if (failing_build) {
            return std::unexpected("no HTTP client here");
        }
        return std::make_unique<Client>(*this);
    }

    void answer(long status, std::string body) {
        HttpResponse response;
        response.status = status;
        response.body = std::move(body);
        script.push_back(std::move(response));
    }

    bool failing_build = false;
    // Mutable: a client built by the const factory still plays the script and records.
    mutable std::deque<HttpResponse> script;
    mutable std::vector<HttpRequest> requests;

  private:
    class Client final : public HttpClient {
      public:
        explicit Client(const FakeHttpClientFactory& owner) : owner_(owner) {}
        std::expected<HttpResponse, std::string> send(const HttpRequest& request) override {
            owner_.requests.push_back(request);
            if (owner_.script.empty()) {
                return std::unexpected("connection refused");
            }
            HttpResponse next = std::move(owner_.script.front());
            owner_.script.pop_front();
            return next;
        }

      private:
        const FakeHttpClientFactory& owner_;
    };
};

}  // namespace torlu::platform
