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

std::span<const unsigned char> tray_icon_png_for_state(CollectorState collector_state) {
    switch (collector_state) {
        case CollectorState::paused:
            return {icon_data::tray_paused, icon_data::tray_paused_size};
        case CollectorState::shield:
            return {icon_data::tray_shield, icon_data::tray_shield_size};
        case CollectorState::live:
            break;
    }
    return {icon_data::tray_live, icon_data::tray_live_size};
}

}  // namespace torlu
