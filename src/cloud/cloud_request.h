#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/url.h"
#include "context/context.h"
#include "platform/http_client.h"
#include "records/json_fwd.h"
#include "records/parsed_json.h"

namespace torlu::cloud {

inline constexpr std::string_view kClientInitFailed =
    "Could not initialize the TORLU cloud connection";

// What a request stopped because the application quits answers, in place of a lost connection;
// nothing was made of it. A sign-in's exchange says it in its own words.
inline constexpr std::string_view kRequestStoppedAtQuit =
    "the TORLU cloud request was stopped: TORLU is shutting down";
inline constexpr std::string_view kSignInStoppedAtQuit =
    "TORLU sign-in was interrupted: TORLU is shutting down";

// Whether the request failed because the application quits (the client gave it up).
bool stopped_at_quit(const std::expected<platform::HttpResponse, std::string>& sent);

// A fresh client for one request attempt; a retry builds another.
std::expected<std::unique_ptr<platform::HttpClient>, std::string> build_cloud_client(
    const Context& context);

// One request by the conventions every cloud call follows: the body written as compact JSON
// with `Content-Type: application/json`, and `Authorization: Bearer TOKEN` only when a bearer
// token is given. Loopback addresses are reached directly, past any proxy.
platform::HttpRequest cloud_request(std::string_view method, const Url& endpoint,
                                    const std::optional<OrderedJson>& body,
                                    std::optional<std::string_view> bearer_token = std::nullopt);

// One JSON value of any kind, read the way the service's answers are read: at most 128 levels
// deep, a repeated key keeps its first place and its last value. None for empty text or text that
// is not JSON. However large, the value is freed without asking for memory.
std::optional<ParsedJson> parse_json_value(std::string_view text);

// An answer's body as parse_json_value reads it; none too for a body past the client's limit.
std::optional<ParsedJson> read_answer_json(const platform::HttpResponse& response);

}  // namespace torlu::cloud
