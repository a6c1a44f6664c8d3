#include "frame/startup/tray_icons.h"

#include <cstddef>

// Defined in the source generated from the icons folder at build time.
namespace torlu::icon_data {
extern const unsigned char tray_live[];
extern const std::size_t tray_live_size;
extern const unsigned char tray_paused[];
extern const std::size_t tray_paused_size;
extern const unsigned char tray_shield[];
extern const std::size_t tray_shield_size;
}  // namespace torlu::icon_data

namespace torlu {

std::span<const unsigned char> tray_icon_png_for_state(std::string_view collector_state) {
    if (collector_state == "paused") {
        return {icon_data::tray_paused, icon_data::tray_paused_size};
    }
    if (collector_state == "shield") {
        return {icon_data::tray_shield, icon_data::tray_shield_size};
    }
    return {icon_data::tray_live, icon_data::tray_live_size};
}

}  // namespace torlu
