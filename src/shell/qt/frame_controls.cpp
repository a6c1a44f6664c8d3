#include "shell/qt/frame_controls.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "shell/qt/window_edges.h"

namespace torlu::shell {

FrameControls::FrameControls(QWidget& window, bool resizable)
    : QObject(&window), window_(window), resizable_(resizable) {
    // The web view's own widgets, made and remade by the engine, take the window's mouse
    // events: they are watched from the application.
    qApp->installEventFilter(this);
}

FrameControls::~FrameControls() {
    show_resize_cursor(Qt::ArrowCursor);
}

void FrameControls::move_when_dragged() {
    if (!QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)) {
        move_from_.reset();
        return;
    }
    move_from_ = QCursor::pos();
}

bool FrameControls::eventFilter(QObject* watched, QEvent* event) {
    // Every object of the application passes through here, some of them while they are still
    // being built or already being torn down: only the events this filter acts on may look at
    // the object they are for.
    if (!acts_on(event->type())) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != &window_) {
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            return pressed(static_cast<QMouseEvent&>(*event));
        case QEvent::MouseMove:
            moved(static_cast<QMouseEvent&>(*event));
            return false;
        case QEvent::MouseButtonRelease:
            move_from_.reset();
            return false;
        case QEvent::Leave:
        case QEvent::Hide:
            show_resize_cursor(Qt::ArrowCursor);
            return false;
        default:
            return false;
    }
}

bool FrameControls::acts_on(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        case QEvent::Leave:
        case QEvent::Hide:
            return true;
        default:
            return false;
    }
}

// A maximized window has no edges to pull.
bool FrameControls::fills_screen() const {
    return (window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
}

// A press on an edge is the window manager's from then on; the page never sees it.
bool FrameControls::pressed(QMouseEvent& event) {
    if (!resizable_ || event.button() != Qt::LeftButton || fills_screen()) {
        return false;
    }
    const Qt::Edges edges =
        resize_edges_at(window_.mapFromGlobal(event.globalPosition().toPoint()), window_.size());
    QWindow* handle = window_.windowHandle();
    if (edges == Qt::Edges() || handle == nullptr) {
        return false;
    }
    show_resize_cursor(Qt::ArrowCursor);
    return handle->startSystemResize(edges);
}

void FrameControls::moved(QMouseEvent& event) {
    const QPoint global = event.globalPosition().toPoint();
    if (move_from_ && event.buttons().testFlag(Qt::LeftButton)) {
        if ((global - *move_from_).manhattanLength() >= QApplication::startDragDistance()) {
            move_from_.reset();
            if (QWindow* handle = window_.windowHandle()) {
                (void)handle->startSystemMove();
            }
        }
        return;
    }
    if (!resizable_ || event.buttons() != Qt::NoButton) {
        return;
    }
    const Qt::Edges edges = fills_screen()
                                ? Qt::Edges()
                                : resize_edges_at(window_.mapFromGlobal(global), window_.size());
    show_resize_cursor(resize_cursor(edges));
}

// The engine sets the page's own pointer on its widget with every move: the resize pointer
// overrides it while over an edge.
void FrameControls::show_resize_cursor(Qt::CursorShape shape) {
    if (cursor_overridden_) {
        if (shape != Qt::ArrowCursor && QGuiApplication::overrideCursor() != nullptr &&
            QGuiApplication::overrideCursor()->shape() == shape) {
            return;
        }
        QGuiApplication::restoreOverrideCursor();
        cursor_overridden_ = false;
    }
    if (shape != Qt::ArrowCursor) {
        QGuiApplication::setOverrideCursor(QCursor(shape));
        cursor_overridden_ = true;
    }
}

}  // namespace torlu::shell
