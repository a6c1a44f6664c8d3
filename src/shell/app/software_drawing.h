#pragma once

#include <QByteArray>
#include <optional>

#include "platform/environment.h"

namespace torlu::shell {

// Where OpenGL can reach no GPU (no graphics device, or an X server such as Xvfb that offers none)
// it is Mesa drawing in software through LLVM: the driver, LLVM and their buffers were about 90 MB
// of this process under Xvfb, and shader compiles at start, for frames no better than those of Qt's
// own software renderer. There the windows are drawn by Qt Quick's software renderer (the web
// engine then composites in software too), and the X11 platform is kept from loading OpenGL at all
// while the windows are made. Made before the application object; `windows_made` puts the
// environment back as it was, so programs started later (the opener's) never inherit the switch.
class SoftwareDrawing {
  public:
    explicit SoftwareDrawing(const platform::Environment& env);
    SoftwareDrawing(const SoftwareDrawing&) = delete;
    SoftwareDrawing& operator=(const SoftwareDrawing&) = delete;
    ~SoftwareDrawing() { windows_made(); }

    bool active() const { return active_; }
    void windows_made();

  private:
    bool active_ = false;
    bool variable_set_ = false;
};

}  // namespace torlu::shell
