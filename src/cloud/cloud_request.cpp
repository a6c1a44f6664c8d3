/*
 * Shared building blocks for every cloud call: building a client from the context, detecting a
 * request given up at quit, assembling the request, and reading answer bodies as strict JSON.
 */
#include "cloud/cloud_request.h"

#include "cloud/service_url.h"
#include "records/json.h"
#include "records/strict_json.h"

namespace torlu::cloud {

std::expected<std::unique_ptr<platform::HttpClient>, std::string> build_cloud_client(
    const Context& context) {
    // A context without cloud services and a builder that fails give the same text, so callers see
    // a single initialization failure.
    if (context.cloud == nullptr) {
        return std::unexpected(std::string(kClientInitFailed));
    }
    auto client = context.cloud->http.build();
    if (!client) {
        return std::unexpected(std::string(kClientInitFailed));
    }
    return std::move(*client);
}

bool stopped_at_quit(const std::expected<platform::HttpResponse, std::string>& sent) {
    // Only a failure whose text equals the platform's given-up text counts; a success or any other
    // error gives false.
    return !sent && sent.error() == platform::kGivenUpText;
}

platform::HttpRequest cloud_request(std::string_view method, const Url& endpoint,
                                    const std::optional<OrderedJson>& body,
                                    std::optional<std::string_view> bearer_token) {
    platform::HttpRequest request;
    request.method = std::string(method);
    request.url = endpoint.href();
    request.direct = is_loopback(endpoint);
    if (bearer_token) {
        request.headers.push_back({"Authorization", "Bearer " + std::string(*bearer_token)});
    }
    if (body) {
        request.headers.push_back({"Content-Type", "application/json"});
        request.body = to_compact_text(*body);
    }
    return request;
}

std::optional<ParsedJson> parse_json_value(std::string_view text) {
    auto parsed = parse_strict_json_last_wins(text);
    if (!parsed) {
        return std::nullopt;
    }
    return std::move(*parsed);
}

std::optional<ParsedJson> read_answer_json(const platform::HttpResponse& response) {
    // A body cut at the client's size limit is rejected before parsing, so a truncated body that
    // still happens to parse is never used.
    if (response.body_over_limit) {
        return std::nullopt;
    }
    return parse_json_value(response.body);
}

}  // namespace torlu::cloud
