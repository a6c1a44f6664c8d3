/*
 * Adds hash sources to the script directive of a policy by inserting text after a fixed marker.
 */
#include "shell/config/content_security_policy.h"

namespace torlu::shell {

std::string policy_with_script_digests(std::string_view policy,
                                       std::span<const std::string_view> digests) {
    constexpr std::string_view kScriptSources = "script-src 'self'";
    std::string result(policy);
    // Only the first occurrence is extended, and a policy without that exact text is returned
    // unchanged; digests 'sha256-A' and 'sha256-B' give "script-src 'self' 'sha256-A' 'sha256-B'".
    const auto at = result.find(kScriptSources);
    if (at == std::string::npos) {
        return result;
    }
    std::string added;
    for (std::string_view digest : digests) {
        added += ' ';
        added += digest;
    }
    result.insert(at + kScriptSources.size(), added);
    return result;
}

}  // namespace torlu::shell
