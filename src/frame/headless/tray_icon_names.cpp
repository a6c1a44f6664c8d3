/*
 * Names a PNG by comparing it byte for byte with each embedded tray icon.
 */
#include "frame/headless/tray_icon_names.h"

#include <algorithm>
#include <string_view>

#include "frame/startup/tray_icons.h"

namespace torlu::headless {

std::string name_tray_icon(std::span<const unsigned char> png) {
    for (const CollectorState state :
         {CollectorState::live, CollectorState::paused, CollectorState::shield}) {
        const auto known = tray_icon_png_for_state(state);
        // An empty embedded icon is skipped, so empty input gives "png:0".
        if (!known.empty() && std::ranges::equal(known, png)) {
            return std::string(collector_state_text(state));
        }
    }
    return "png:" + std::to_string(png.size());
}

}  // namespace torlu::headless
