/*
 * Defines the windows created at start as a static table returned by span, so callers see storage
 * that lives for the whole program.
 */
#include "shell/config/window_specs.h"

#include "frame/windows/tray_popover.h"

namespace torlu::shell {

std::span<const WindowSpec> window_specs() {
    // Only main starts visible, is resizable and opaque with a background, and has a minimum size.
    // Spotlight and tray-popover start hidden, transparent, on top and out of the taskbar; the
    // tray popover alone is not centered.
    static constexpr WindowSpec kWindows[] = {
        {
            .label = "main",
            .url = "index.html",
            .title = "TORLU",
            .size = {1240, 800},
            .min_size = WindowSize{960, 640},
            .visible = true,
            .transparent = false,
            .always_on_top = false,
            .skip_taskbar = false,
            .resizable = true,
            .center = true,
            .background = Rgba{2, 5, 11, 255},
        },
        {
            .label = "spotlight",
            .url = "index.html?surface=spotlight",
            .title = "TORLU Spotlight",
            .size = {700, 520},
            .min_size = std::nullopt,
            .visible = false,
            .transparent = true,
            .always_on_top = true,
            .skip_taskbar = true,
            .resizable = false,
            .center = true,
            .background = std::nullopt,
        },
        {
            .label = "tray-popover",
            .url = "index.html?surface=tray",
            .title = "TORLU",
            .size = {kTrayPopoverSize.width, kTrayPopoverSize.height},
            .min_size = std::nullopt,
            .visible = false,
            .transparent = true,
            .always_on_top = true,
            .skip_taskbar = true,
            .resizable = false,
            .center = false,
            .background = std::nullopt,
        },
    };
    return kWindows;
}

}  // namespace torlu::shell
