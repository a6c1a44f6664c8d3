#pragma once

#include <span>
#include <string>
#include <string_view>

namespace torlu::shell {

inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; script-src 'self'; "
    "font-src 'self' data:; img-src 'self' data: asset:";

// The policy with the build's script digests added to script-src, after 'self'.
std::string policy_with_script_digests(std::string_view policy,
                                       std::span<const std::string_view> digests);

}  // namespace torlu::shell
