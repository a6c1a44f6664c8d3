#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torlu::platform {

struct HttpHeader {
    std::string name;
    std::string value;
};

struct HttpRequest {
    std::string method;
    // Absolute address, already in its serialised form.
    std::string url;
    std::vector<HttpHeader> headers;
    std::optional<std::string> body;
    // Connect straight to the host, past any proxy the system names (loopback addresses).
    bool direct = false;
};

struct HttpResponse {
    long status = 0;
    std::string body;
    // The answer's body ran past the client's limit: `body` holds only its start.
    bool body_over_limit = false;
    // The transport failed after the status line had come (a stalled or dropped body): `status`
    // is what the peer said, `body` only what came before the failure.
    bool body_cut = false;
};

struct HttpLimits {
    // Connecting, sending and reading the whole answer.
    std::chrono::milliseconds total_time{12'000};
    std::size_t max_body_bytes = std::size_t{4} << 20;
    // Once it reads true (the program quits), a request under way stops within a tenth of a
    // second and one not yet sent is never sent: either fails with kGivenUpText, whatever the
    // peer said so far, so that quitting never waits for a slow service. None: never.
    const std::atomic<bool>* give_up = nullptr;
};

// The transport error of a request stopped by its limits' `give_up`.
inline constexpr std::string_view kGivenUpText = "the request was stopped: the program is quitting";

// Whether `limits` say to stop now.
inline bool told_to_give_up(const HttpLimits& limits) {
    return limits.give_up != nullptr && limits.give_up->load();
}

// One request attempt. It follows no redirect (a 3xx answer comes back as it is), verifies TLS
// against the system's certificate store, sends `Accept: */*` and no user agent, keeps no cookies,
// and never sends `Expect: 100-continue`. The error text is the transport's own description,
// meant for logs, not for the user. A failure once the status has come is an answer with
// `body_cut` set, so that callers can tell "never answered" from "answered, then broke off".
class HttpClient {
  public:
    virtual ~HttpClient() = default;
    virtual std::expected<HttpResponse, std::string> send(const HttpRequest& request) = 0;
};

// Builds a fresh client for every attempt, so nothing (connections, cookies) outlives one request.
class HttpClientFactory {
  public:
    virtual ~HttpClientFactory() = default;
    virtual std::expected<std::unique_ptr<HttpClient>, std::string> build() const = 0;
};

// Once at program start, before any thread exists.
void init_http_globally();

}  // namespace torlu::platform
