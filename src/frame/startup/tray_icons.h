#pragma once

#include <span>
#include <string_view>

namespace torlu {

// The 32 x 32 PNG tray icon for a collector state, compared exactly (case and length): "paused"
// gives the paused icon, "shield" the shield icon, any other text the live icon. The bytes live
// for the whole process.
std::span<const unsigned char> tray_icon_png_for_state(std::string_view collector_state);

}  // namespace torlu
