/*
 * Assembles the shell's fixed settings from the embedded assets into one value.
 */
#include "shell/config/shell_context.h"

#include "shell/config/app_identity.h"
#include "shell/config/content_security_policy.h"

namespace torlu::shell {

ShellContext build_shell_context(EmbeddedAssets assets) {
    const auto windows = window_specs();
    AssetTable table(assets);
    // Asked for the index page, though the table returns the same list for any key; these digests
    // extend script-src in the stored policy.
    const auto digests = table.digests("/index.html");
    return ShellContext{
        .product_name = std::string(kProductName),
        .version = std::string(kVersion),
        .identifier = std::string(kIdentifier),
        .windows = {windows.begin(), windows.end()},
        .content_security_policy = policy_with_script_digests(kContentSecurityPolicy, digests),
        .permissions = page_permissions(),
        .assets = table,
    };
}

}  // namespace torlu::shell
