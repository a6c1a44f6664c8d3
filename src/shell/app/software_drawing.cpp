#include "shell/app/software_drawing.h"

#include <xcb/xcb.h>

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGlobal>
#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/posix/graphics_device.h"
#include "shell/config/drawing_choice.h"

namespace torlu::shell {
namespace {

// Read by the X11 platform when it first decides how OpenGL is reached; "none" gives it no
// OpenGL, which with the software renderer is never asked for.
constexpr char kGlIntegrationVariable[] = "QT_XCB_GL_INTEGRATION";

// Mesa's drivers reach the GPU through DRI3 or DRI2 of the X server, NVIDIA's through its own
// GLX (NV-GLX). An X server offering none of them (Xvfb, most remote displays) has OpenGL drawn
// in software, whatever the machine has.
constexpr std::array<std::string_view, 3> kGpuExtensions = {"DRI3", "DRI2", "NV-GLX"};

bool windows_go_to_x(const platform::Environment& env) {
    const auto platform = env.get("QT_QPA_PLATFORM");
    const auto display = env.get("DISPLAY");
    return (!platform || platform->empty() || platform->starts_with("xcb")) && display &&
           !display->empty();
}

std::optional<bool> x_server_offers_gpu(const platform::Environment& env) {
    if (!windows_go_to_x(env)) {
        return std::nullopt;
    }
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()) != 0) {
        return std::nullopt;
    }
    std::array<xcb_query_extension_cookie_t, kGpuExtensions.size()> cookies{};
    for (std::size_t i = 0; i < kGpuExtensions.size(); ++i) {
        cookies[i] = xcb_query_extension(connection.get(),
                                         static_cast<std::uint16_t>(kGpuExtensions[i].size()),
                                         kGpuExtensions[i].data());
    }
    bool offered = false;
    for (const auto cookie : cookies) {
        std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
            xcb_query_extension_reply(connection.get(), cookie, nullptr), &std::free);
        offered = offered || (reply && reply->present != 0);
    }
    return offered;
}

// Without a device OpenGL could only be drawn in software: the X server need not be asked.
GraphicsSupport probe_graphics(const platform::Environment& env) {
    if (!platform::graphics_device_present()) {
        return {.device_present = false, .x_server_offers_gpu = std::nullopt};
    }
    return {.device_present = true, .x_server_offers_gpu = x_server_offers_gpu(env)};
}

}  // namespace

SoftwareDrawing::SoftwareDrawing(const platform::Environment& env)
    : active_(draw_in_software(env, [&env] { return probe_graphics(env); })) {
    if (!active_) {
        return;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The user did not set it (or software drawing would not be chosen): unset is the way back.
    variable_set_ = qputenv(kGlIntegrationVariable, QByteArrayLiteral("none"));
}

void SoftwareDrawing::windows_made() {
    if (variable_set_) {
        qunsetenv(kGlIntegrationVariable);
        variable_set_ = false;
    }
}

}  // namespace torlu::shell
