#include "shell/bridge/showing_focus.h"

namespace torlu::shell {

void ShowingFocus::shown() {
    carried_ = page_has_focus_;
    had_focus_ = page_has_focus_;
}

void ShowingFocus::page_focused() {
    page_has_focus_ = true;
    carried_ = false;
    had_focus_ = true;
}

void ShowingFocus::page_blurred() {
    page_has_focus_ = false;
    if (carried_) {
        carried_ = false;
        had_focus_ = false;
    }
}

}  // namespace torlu::shell
