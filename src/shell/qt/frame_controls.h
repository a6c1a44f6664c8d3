#pragma once

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <optional>

class QMouseEvent;
class QWidget;

namespace torlu::shell {

// What a system frame would do for a frameless window, over the web view that covers it:
// - a resizable window's edges and corners show the resize pointer and start the window
//   manager's resize on a press;
// - a move the page asks for (a press on its drag region) starts only once the pointer moves
//   with the button held. Started at the press, the window manager's move would take the
//   pointer and keep the second press of a double click from the page, which maximizes on it.
class FrameControls final : public QObject {
  public:
    explicit FrameControls(QWidget& window, bool resizable);
    ~FrameControls() override;

    // The page saw a press on its drag region; nothing happens unless that button is still
    // down.
    void move_when_dragged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    static bool acts_on(QEvent::Type type);
    bool fills_screen() const;
    bool pressed(QMouseEvent& event);
    void moved(QMouseEvent& event);
    void show_resize_cursor(Qt::CursorShape shape);

    QWidget& window_;
    bool resizable_;
    // Where the press that may become a move was, in global logical pixels.
    std::optional<QPoint> move_from_;
    bool cursor_overridden_ = false;
};

}  // namespace torlu::shell
