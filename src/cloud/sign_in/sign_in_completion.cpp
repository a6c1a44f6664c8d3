#include "cloud/sign_in/sign_in_completion.h"

#include <algorithm>
#include <optional>

#include "cloud/fail.h"
#include "cloud/protected_files.h"
#include "cloud/service_url.h"
#include "cloud/sign_in/token_exchange.h"
#include "cloud/tokens.h"
#include "cloud/url.h"
#include "records/cloud_session.h"
#include "records/text.h"

namespace torlu::cloud {
namespace {

constexpr std::string_view kInvalidCallback = "Invalid TORLU desktop callback";
constexpr std::string_view kPairingAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";

struct CallbackQuery {
    std::optional<std::string> code;
    std::optional<std::string> state;
};

bool is_callback_form(const Url& url) {
    return url.scheme == "orvane-torlu" && url.host == "auth" && !url.opaque_path &&
           url.pathname() == "/callback" && !url.fragment && !url.port && url.username.empty() &&
           url.password.empty();
}

// The link's code and state; none when either key comes twice.
std::optional<CallbackQuery> read_callback_query(const Url& url) {
    CallbackQuery query;
    for (auto& [key, value] : parse_form_urlencoded(url.query.value_or(""))) {
        std::optional<std::string>* slot = key == "code"    ? &query.code
                                           : key == "state" ? &query.state
                                                            : nullptr;
        if (slot == nullptr) {
            continue;
        }
        if (*slot) {
            return std::nullopt;
        }
        *slot = std::move(value);
    }
    return query;
}

std::string normalised_pairing_code(std::string_view typed) {
    std::string code(text::trim(typed));
    std::ranges::transform(code, code.begin(), [](char c) {
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return code;
}

}  // namespace

std::expected<UserSettings, std::string> accept_auth_callback(Context& context,
                                                              std::string_view link) {
    auto url = parse_url(link);
    if (!url || !is_callback_form(*url)) {
        return fail(kInvalidCallback);
    }
    auto query = read_callback_query(*url);
    if (!query) {
        return fail(kInvalidCallback);
    }
    if (!query->code || !query->state || !is_opaque_token(*query->code) ||
        !is_opaque_token(*query->state)) {
        return fail("This callback needs a new TORLU desktop sign-in");
    }
    auto sealed = read_protected_file(pending_login_path(context));
    if (!sealed) {
        return std::unexpected(sealed.error());
    }
    if (!*sealed) {
        return fail("Start sign-in from TORLU Desktop first");
    }
    auto plain = dpapi_unprotect(context, **sealed);
    if (!plain) {
        return std::unexpected(plain.error());
    }
    auto pending = deserialize_pending_login(*plain);
    if (!pending) {
        return fail("The saved TORLU cloud credential is invalid");
    }
    if (unix_now(context.clock) >= pending->expires_at || *query->state != pending->state) {
        return fail("This sign-in is expired or was started on a different device");
    }
    return exchange_session_token(
        context, SignInProof{{"code", *query->code}, {"code_verifier", pending->verifier}},
        *sealed);
}

std::expected<UserSettings, std::string> submit_pairing_code(Context& context,
                                                             std::string_view typed) {
    const std::string code = normalised_pairing_code(typed);
    if (code.size() != 6 || code.find_first_not_of(kPairingAlphabet) != std::string::npos) {
        return fail("Enter the 6-character code shown in your browser");
    }
    return exchange_session_token(context, SignInProof{{"pairing_code", code}}, std::nullopt);
}

}  // namespace torlu::cloud
