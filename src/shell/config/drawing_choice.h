#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/environment.h"

namespace torlu::shell {

// The variables through which a user picks how Qt draws; when any is set, that choice stands.
inline constexpr std::array<std::string_view, 3> kRendererChoiceVariables = {
    "QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QT_XCB_GL_INTEGRATION"};

// What is known of the graphics hardware at start.
struct GraphicsSupport {
    bool device_present = false;
    // Whether the X server the windows would go to lets OpenGL reach a GPU; nothing when no X
    // server is in use or reachable.
    std::optional<bool> x_server_offers_gpu;
};

// Whether the windows are drawn by Qt's software renderer instead of OpenGL: wherever OpenGL could
// only be Mesa's software rasterizer (no graphics device, or an X server such as Xvfb that hands
// OpenGL to no GPU), unless the user chose. `probe` looks at the hardware; it is asked only when
// the user has not chosen.
bool draw_in_software(const platform::Environment& env,
                      const std::function<GraphicsSupport()>& probe);

}  // namespace torlu::shell
