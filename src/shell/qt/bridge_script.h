#pragma once

#include <QString>
#include <string_view>

namespace torlu::shell {

// The name under which the bridge object is published on each page's web channel.
inline constexpr const char* kBridgeObjectName = "torluBridge";

// The script every page gets before its own scripts run: the web channel client (from Qt's
// resources) and `window.__TORLU__` with the window's label, `invoke`, the callback registry,
// and the drag-region handling. Nothing else of it is visible to the page.
QString bridge_script(std::string_view window_label);

}  // namespace torlu::shell
