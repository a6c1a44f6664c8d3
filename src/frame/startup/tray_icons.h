#pragma once

#include <span>
#include <string_view>

#include "records/collector_state.h"

namespace torlu {

// The 32 x 32 PNG tray icon for a collector state. The bytes live for the whole process.
std::span<const unsigned char> tray_icon_png_for_state(CollectorState collector_state);

}  // namespace torlu
