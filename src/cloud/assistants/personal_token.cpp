/*
 * Asks the cloud service for a personal assistant token under a label and unpacks the reply into
 * either the token or an error text.
 */
#include "cloud/assistants/personal_token.h"

#include "cloud/cloud_api.h"
#include "cloud/reply_fields.h"
#include "records/json.h"
#include "records/text.h"

namespace torlu::cloud {
namespace {

// A label that trims to nothing, such as "   ", falls back to the default, so the service never
// receives a blank label.
std::string token_label(const platform::Environment& env, const std::optional<std::string>& label) {
    if (label) {
        if (const auto trimmed = text::trim(*label); !trimmed.empty()) {
            return std::string(trimmed);
        }
    }
    return default_token_label(env);
}

}  // namespace

std::string default_token_label(const platform::Environment& env) {
    return "TORLU Desktop (" + env.get("COMPUTERNAME").value_or("PC") + ")";
}

std::expected<std::string, std::string> token_from_reply(const OrderedJson& reply) {
    // When a reply holds both members, the token wins over the error.
    if (auto token = text_member(reply, "token")) {
        return std::move(*token);
    }
    if (auto error = text_member(reply, "error")) {
        return std::unexpected(std::move(*error));
    }
    return std::unexpected(std::string(kTokenNotIssued));
}

std::expected<std::string, std::string> issue_personal_mcp_token(
    Context& context, const std::optional<std::string>& label) {
    OrderedJson body = OrderedJson::object();
    body["label"] = token_label(context.env, label);
    auto reply = cloud_api_request(context, "POST", "/v1/tokens", body);
    // Session, transport and parse failures from cloud_api_request pass through unchanged; only a
    // parsed reply reaches token_from_reply.
    if (!reply) {
        return std::unexpected(std::move(reply.error()));
    }
    return token_from_reply(reply->json());
}

}  // namespace torlu::cloud
