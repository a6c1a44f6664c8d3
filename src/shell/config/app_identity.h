#pragma once

#include <string_view>

namespace torlu::shell {

inline constexpr std::string_view kProductName = "TORLU";
inline constexpr std::string_view kVersion = "2.1.3";
// Reverse-domain identifier; it also names the single-instance facility.
inline constexpr std::string_view kIdentifier = "zz.orvane.torlu";

// The page scheme and host: pages are served from torlu://localhost/ and nowhere else.
inline constexpr std::string_view kPageScheme = "torlu";
inline constexpr std::string_view kPageHost = "localhost";

}  // namespace torlu::shell
