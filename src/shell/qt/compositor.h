#pragma once

namespace torlu::shell {

// Whether windows can be see-through: always under Wayland, under X11 only while a compositing
// manager runs. Without one a transparent window would show black where the page is clear.
bool transparency_available();

}  // namespace torlu::shell
