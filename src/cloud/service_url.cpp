/*
 * Picks and checks the base address of the cloud service. The address comes from the session when
 * it has one, else from the environment variable, else from the build's default, and each passes
 * through validate_service_url. Validation accepts https, or http only on a loopback host, and
 * refuses an empty host, credentials, a query or a fragment.
 */
#include "cloud/service_url.h"

namespace torlu::cloud {

// Set by the build (CMake's TORLU_DEFAULT_CLOUD_URL).
#ifndef TORLU_DEFAULT_CLOUD_URL
#define TORLU_DEFAULT_CLOUD_URL "https://cloud.orvane-torlu.com"
#endif

std::string_view default_service_url() {
    return TORLU_DEFAULT_CLOUD_URL;
}

bool is_loopback(const Url& url) {
    // The host is compared as text: the IPv6 loopback keeps its brackets, and other 127.x
    // addresses or other spellings do not count.
    return url.host == "localhost" || url.host == "127.0.0.1" || url.host == "[::1]";
}

std::expected<Url, std::string> validate_service_url(std::string_view text) {
    auto url = parse_url(text);
    if (!url) {
        return std::unexpected(std::string(kInvalidServiceUrl));
    }
    // Plain http counts only when the host is loopback; any other scheme, or http elsewhere, gives
    // kServiceNeedsHttps.
    const bool scheme_ok = url->scheme == "https" || (url->scheme == "http" && is_loopback(*url));
    const bool parts_ok = url->host && !url->host->empty() && url->username.empty() &&
                          url->password.empty() && !url->query && !url->fragment;
    if (!scheme_ok || !parts_ok) {
        return std::unexpected(std::string(kServiceNeedsHttps));
    }
    return std::move(*url);
}

std::expected<Url, std::string> cloud_base_url(const platform::Environment& env) {
    const auto configured = env.get(kServiceUrlVariable);
    // A variable that is set but empty is validated as it stands and fails, rather than falling
    // back to the default.
    return validate_service_url(configured ? std::string_view(*configured) : default_service_url());
}

std::expected<Url, std::string> session_base_url(const platform::Environment& env,
                                                 std::string_view session_cloud_url) {
    // An empty session address means the session has none, so the current environment decides.
    if (!session_cloud_url.empty()) {
        return validate_service_url(session_cloud_url);
    }
    return cloud_base_url(env);
}

std::optional<Url> resolve_endpoint(const Url& base, std::string_view path) {
    return resolve_url(base, path);
}

std::int64_t unix_now(const platform::Clock& clock) {
    return clock.now_unix();
}

}  // namespace torlu::cloud
