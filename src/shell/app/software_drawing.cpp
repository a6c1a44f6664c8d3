#include "shell/app/software_drawing.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGlobal>

#include "platform/posix/graphics_device.h"
#include "shell/config/drawing_choice.h"

namespace torlu::shell {
namespace {

// Read by the X11 platform when it first decides how OpenGL is reached; "none" gives it no
// OpenGL, which with the software renderer is never asked for.
constexpr char kGlIntegrationVariable[] = "QT_XCB_GL_INTEGRATION";

}  // namespace

SoftwareDrawing::SoftwareDrawing(const platform::Environment& env)
    : active_(draw_in_software(env, platform::graphics_device_present())) {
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
