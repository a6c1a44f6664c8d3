#pragma once

#include <span>
#include <string>

namespace torlu::headless {

// "live", "paused" or "shield" for one of the embedded tray icons, else "png:" and the size.
std::string name_tray_icon(std::span<const unsigned char> png);

}  // namespace torlu::headless
