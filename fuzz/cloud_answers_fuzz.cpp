// The service's answers, read as the sign-in, the refresh and the personal-token request read
// them: any body gives a record (then checked as each caller checks it) or an error; a session or
// refreshed session written out reads back unchanged, and so does any answer value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cloud/assistants/personal_token.h"
#include "cloud/cloud_request.h"
#include "cloud/sign_in/token_exchange.h"
#include "cloud/tokens.h"
#include "records/cloud_session.h"
#include "records/json.h"

namespace {

void check_token_answer(std::string_view body) {
    auto session = torlu::deserialize_session(body);
    if (!session) {
        return;
    }
    (void)torlu::cloud::is_opaque_token(session->refresh_token);
    if (session->tenant_sync_key) {
        (void)torlu::cloud::is_malformed_sync_key(*session->tenant_sync_key);
    }
    auto again = torlu::deserialize_session(torlu::serialize_session(*session));
    if (!again || *again != *session) {
        std::abort();
    }
}

void check_refresh_answer(std::string_view body) {
    auto refreshed = torlu::deserialize_refreshed_session(body);
    if (!refreshed) {
        return;
    }
    (void)torlu::cloud::is_opaque_token(refreshed->refresh_token);
    torlu::OrderedJson written = torlu::OrderedJson::object();
    written["token"] = refreshed->token;
    written["refresh_token"] = refreshed->refresh_token;
    written["expires_in"] = refreshed->expires_in;
    auto again = torlu::deserialize_refreshed_session(torlu::to_compact_text(written));
    if (!again || *again != *refreshed) {
        std::abort();
    }
}

void check_personal_token_answer(std::string_view body) {
    auto reply = torlu::cloud::parse_json_value(body);
    if (!reply) {
        return;
    }
    (void)torlu::cloud::token_from_reply(reply->json());
    const std::string written = torlu::to_compact_text(reply->json());
    auto again = torlu::cloud::parse_json_value(written);
    if (!again || torlu::to_compact_text(again->json()) != written) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    check_token_answer(body);
    check_refresh_answer(body);
    check_personal_token_answer(body);
    return 0;
}
