#pragma once

#include <string>
#include <vector>

#include "shell/config/asset_table.h"
#include "shell/config/permissions.h"
#include "shell/config/window_specs.h"

namespace torlu::shell {

// Everything the desktop shell is built from: fixed at build time, read-only once built.
struct ShellContext {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowSpec> windows;
    std::string content_security_policy;  // with the build's script digests
    PermissionTable permissions;
    AssetTable assets;
};

ShellContext build_shell_context(EmbeddedAssets assets);

}  // namespace torlu::shell
