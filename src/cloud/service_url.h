#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/url.h"
#include "platform/clock.h"
#include "platform/environment.h"

namespace torlu::cloud {

inline constexpr std::string_view kServiceUrlVariable = "ORVANE_CLOUD_SYNC_URL";
inline constexpr std::string_view kInvalidServiceUrl = "The TORLU service URL is invalid";
inline constexpr std::string_view kServiceNeedsHttps =
    "The TORLU service must use HTTPS or a loopback development address";

// The service's own address, used when ORVANE_CLOUD_SYNC_URL is unset (a build setting).
std::string_view default_service_url();

// Parses an address as a browser would and accepts it only as a service base: https, or http
// on localhost, 127.0.0.1 or [::1]; with a host, and without user name, password, query or
// fragment (a bare "?" or "#" counts). A port and a path are allowed.
std::expected<Url, std::string> validate_service_url(std::string_view text);

// ORVANE_CLOUD_SYNC_URL exactly as set (an empty value is an error, not the default), or the
// built-in default, validated. Read anew on every call.
std::expected<Url, std::string> cloud_base_url(const platform::Environment& env);

// The session's own address when it has one, else the current base address: a signed-in
// session keeps talking to the service that issued it.
std::expected<Url, std::string> session_base_url(const platform::Environment& env,
                                                 std::string_view session_cloud_url);

bool is_loopback(const Url& url);

// An endpoint path ("/auth/refresh") at the root of the base address's host: a base path is
// replaced, not extended.
std::optional<Url> resolve_endpoint(const Url& base, std::string_view path);

// Whole Unix seconds from the program's clock (0 before 1970).
std::int64_t unix_now(const platform::Clock& clock);

}  // namespace torlu::cloud
