/*
 * Opens a browser sign-in with proof keys: two fresh random tokens become the state and the
 * verifier, the verifier's hash becomes the challenge in the page's query, and the state and
 * verifier are sealed on disk under the credential lock for the callback to check. Only the origin
 * of the page comes back to the caller, never the tokens.
 */
#include "cloud/sign_in/browser_login.h"

#include <openssl/sha.h>

#include <array>

#include "cloud/protected_files.h"
#include "cloud/saved_session.h"
#include "cloud/service_url.h"
#include "cloud/session_expiry.h"
#include "platform/base64.h"
#include "records/cloud_session.h"

namespace torlu::cloud {
namespace {

// A pending sign-in is good for ten minutes.
constexpr std::int64_t kPendingLifetime = 600;

// Base64url text of a fresh random secret; a failure to draw one ends the sign-in before anything
// is saved.
std::expected<std::string, std::string> random_token(const Context& context) {
    auto bytes = random_secret(context);
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    return platform::base64url_encode(*bytes);
}

// Scheme, host and port only, dropping path and query, so the answer carries neither state nor
// challenge; the port follows a colon only when the URL names one.
std::string origin_of(const Url& url) {
    std::string origin = url.scheme + "://" + url.host.value_or("");
    if (url.port) {
        origin += ":" + std::to_string(*url.port);
    }
    return origin;
}

std::expected<void, std::string> save_pending_login(const Context& context,
                                                    const PendingLogin& pending) {
    auto lock = lock_cloud_credentials(context);
    if (!lock) {
        return std::unexpected(lock.error());
    }
    return write_sealed_file(context, pending_login_path(context),
                             serialize_pending_login(pending));
}

}  // namespace

std::string code_challenge_for(std::string_view verifier) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    // Hashes the verifier's bytes as they stand; the 32-byte digest encodes to 43 unpadded
    // base64url characters.
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
    return platform::base64url_encode(digest);
}

std::expected<std::string, std::string> begin_browser_login(const Context& context,
                                                            std::string_view provider) {
    // Exact, case-sensitive match: "GitHub" is refused.
    if (provider != "github" && provider != "google") {
        return std::unexpected("Unknown sign-in provider");
    }
    auto base = cloud_base_url(context.env);
    if (!base) {
        return std::unexpected(base.error());
    }
    auto address = resolve_endpoint(*base, "/auth/" + std::string(provider));
    if (!address) {
        return std::unexpected("Invalid sign-in URL");
    }
    auto state = random_token(context);
    if (!state) {
        return std::unexpected(state.error());
    }
    auto verifier = random_token(context);
    if (!verifier) {
        return std::unexpected(verifier.error());
    }
    const PendingLogin pending{
        .state = *state,
        .verifier = *verifier,
        .expires_at = expiry_after(unix_now(context.clock), kPendingLifetime),
    };
    // Plain words and base64url text: nothing here needs escaping.
    address->query = "source=desktop&handoff=portal&state=" + *state +
                     "&code_challenge=" + code_challenge_for(*verifier);
    // Saved before the browser opens, so a callback that comes back at once finds the pending
    // sign-in on disk.
    if (auto saved = save_pending_login(context, pending); !saved) {
        return std::unexpected(saved.error());
    }
    // A pending sign-in whose browser never opened stays until the next sign-in replaces it.
    if (!context.opener.open(address->href())) {
        return std::unexpected("Could not open your default browser");
    }
    return origin_of(*address);
}

}  // namespace torlu::cloud
