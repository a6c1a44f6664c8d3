#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

class QEvent;
class QWidget;
class QWindow;

namespace torlu::shell {

// Gives a top-level window the keyboard focus, also right after it was hidden while it held it.
//
// Hiding the focused window deactivates its widgets at once, but Qt keeps counting it as the
// focus window until the X server's focus change has settled (about 100 ms). Asked to take the
// focus again meanwhile, Qt finds the window already focused and activates nothing, so the page
// never hears of the focus, nor later of losing it. Activated at once instead, the window's focus
// is dropped a moment later by the change still pending. Such a request therefore waits until Qt
// lets the old focus go, and activates the window then, unless another window of the
// application was asked to take the focus after it.
class WindowActivation final : public QObject {
    Q_OBJECT

  public:
    explicit WindowActivation(QWidget& window);

    // The window takes the keyboard focus now, or once Qt has let go of its old focus.
    void activate();
    // When the window was last asked to take the focus.
    std::chrono::steady_clock::time_point requested_at() const { return requested_at_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool holds_stale_focus() const;
    bool asked_for_later(const QWindow* focus) const;
    void focus_window_changed(QWindow* focus);
    void activate_late();

    QWidget& window_;
    bool waiting_ = false;
    std::chrono::steady_clock::time_point requested_at_;
    // Bounds the wait should Qt's old focus be confirmed by the server rather than let go (a
    // window manager may give the window the focus again as it maps it).
    QTimer patience_;
};

}  // namespace torlu::shell
