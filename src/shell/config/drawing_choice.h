#pragma once

#include <array>
#include <string_view>

#include "platform/environment.h"

namespace torlu::shell {

// The variables through which a user picks how Qt draws; when any is set, that choice stands.
inline constexpr std::array<std::string_view, 3> kRendererChoiceVariables = {
    "QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QT_XCB_GL_INTEGRATION"};

// Whether the windows are drawn by Qt's software renderer instead of OpenGL: on a machine with no
// graphics device, where OpenGL could only be Mesa's software rasterizer, unless the user chose.
bool draw_in_software(const platform::Environment& env, bool graphics_device_present);

}  // namespace torlu::shell
