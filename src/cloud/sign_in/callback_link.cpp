/*
 * Checks a deep link from any local program before anything uses it: the URL must have exactly the
 * callback's scheme, host and path and nothing more, then its query is scanned for one code and
 * one state, each shaped like an opaque token.
 */
#include "cloud/sign_in/callback_link.h"

#include <optional>

#include "cloud/fail.h"
#include "cloud/tokens.h"
#include "cloud/url.h"

namespace torlu::cloud {
namespace {

constexpr std::string_view kInvalidCallback = "Invalid TORLU desktop callback";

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
    // Keys other than code and state are skipped; a second code or state refuses the whole link
    // rather than picking one.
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

}  // namespace

std::expected<CallbackProof, std::string> read_callback_link(std::string_view link) {
    auto url = parse_url(link);
    if (!url || !is_callback_form(*url)) {
        return fail(kInvalidCallback);
    }
    auto query = read_callback_query(*url);
    if (!query) {
        return fail(kInvalidCallback);
    }
    // A missing or malformed value gets a different answer from a malformed link: the link's form
    // was right, but it cannot finish a sign-in.
    if (!query->code || !query->state || !is_opaque_token(*query->code) ||
        !is_opaque_token(*query->state)) {
        return fail("This callback needs a new TORLU desktop sign-in");
    }
    return CallbackProof{std::move(*query->code), std::move(*query->state)};
}

}  // namespace torlu::cloud
