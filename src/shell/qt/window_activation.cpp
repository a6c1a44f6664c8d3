#include "shell/qt/window_activation.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <chrono>

namespace torlu::shell {
namespace {

// Ten times the X11 platform's own wait for a focus change to settle.
constexpr std::chrono::milliseconds kFocusDropPatience{1000};

}  // namespace

WindowActivation::WindowActivation(QWidget& window) : QObject(&window), window_(window) {
    window_.installEventFilter(this);
    patience_.setSingleShot(true);
    patience_.setInterval(kFocusDropPatience);
    connect(&patience_, &QTimer::timeout, this, [this] { activate_late(); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this,
            [this](QWindow* focus) { focus_window_changed(focus); });
}

void WindowActivation::activate() {
    requested_at_ = std::chrono::steady_clock::now();
    if (holds_stale_focus()) {
        waiting_ = true;
        patience_.start();
        return;
    }
    window_.activateWindow();
}

// Qt's focus window is this one, yet its widgets were deactivated: the window was hidden since,
// and the focus it had is on its way out.
bool WindowActivation::holds_stale_focus() const {
    const QWindow* handle = window_.windowHandle();
    return handle != nullptr && QGuiApplication::focusWindow() == handle &&
           QApplication::activeWindow() != &window_;
}

// Whatever took the focus from the old one (nothing, or a window the window manager chose as
// this one hid) did so before this request; a window of the application asked to take it after
// this one was wins.
void WindowActivation::focus_window_changed(QWindow* focus) {
    if (!waiting_ || focus == window_.windowHandle()) {
        return;
    }
    waiting_ = false;
    patience_.stop();
    if (window_.isVisible() && !asked_for_later(focus)) {
        window_.activateWindow();
    }
}

bool WindowActivation::asked_for_later(const QWindow* focus) const {
    if (focus == nullptr) {
        return false;
    }
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != focus) {
            continue;
        }
        const auto* other =
            top->findChild<const WindowActivation*>(QString(), Qt::FindDirectChildrenOnly);
        return other != nullptr && other->requested_at() > requested_at_;
    }
    return false;
}

// The old focus was never let go: the server gave the window the focus again, and only its
// widgets are still to hear of it.
void WindowActivation::activate_late() {
    if (!waiting_) {
        return;
    }
    waiting_ = false;
    if (!window_.isVisible()) {
        return;
    }
    window_.activateWindow();
    if (QGuiApplication::focusWindow() == window_.windowHandle()) {
        QApplication::setActiveWindow(&window_);
    }
}

bool WindowActivation::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        if (event->type() == QEvent::Hide) {
            // A window that went away again no longer asks for the focus.
            waiting_ = false;
            patience_.stop();
        }
    }
    return false;
}

}  // namespace torlu::shell
