/*
 * Builds one frameless window around a web view. Its page loads from the shell's page scheme and
 * talks to the shell through a web channel object and an injected bridge script. Every window
 * operation goes through on_ui_thread_do, so a worker-thread caller waits for the UI thread to run
 * it. The caller gets an error instead if the window is gone, quitting has begun or the UI thread
 * is too slow. Page focus reports and the shell's own show events feed the focus record that
 * had_focus_since_shown reads.
 */
#include "shell/qt/web_window.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>
#include <limits>

#include "shell/qt/app_web_page.h"
#include "shell/qt/bridge_script.h"
#include "shell/qt/edit_menu.h"
#include "shell/qt/frame_controls.h"
#include "shell/qt/page_bridge.h"
#include "shell/qt/scheme_handler.h"
#include "shell/qt/screen_pixels.h"
#include "shell/qt/ui_thread.h"
#include "shell/qt/window_activation.h"

namespace torlu::shell {
namespace {

// Where the page is transparent but the desktop cannot show through, this colour stands in.
const QColor kFallbackBackground(2, 5, 11);

// skip_taskbar replaces the Qt::Window type with Qt::Tool instead of adding to it. The
// stays-on-top hint is then added to whichever type was chosen.
Qt::WindowFlags flags_for(const WindowSpec& window_spec) {
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (window_spec.skip_taskbar) {
        flags = Qt::Tool | Qt::FramelessWindowHint;
    }
    if (window_spec.always_on_top) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    return flags;
}

// Saturates a 64-bit coordinate into int range so Qt's int geometry never sees a wrapped value.
// For example, 5000000000 becomes 2147483647.
int clamp_to_int(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

}  // namespace

WebWindow::WebWindow(const WindowSpec& window_spec, QWebEngineProfile& profile, const QIcon& icon,
                     bool transparency_available, std::function<void(PageCall, WebWindow&)> route,
                     const std::atomic<bool>& quitting)
    : QWidget(nullptr, flags_for(window_spec)), spec_(window_spec), quitting_(quitting) {
    setWindowTitle(QString::fromUtf8(window_spec.title.data(),
                                     static_cast<qsizetype>(window_spec.title.size())));
    setWindowIcon(icon);
    setAcceptDrops(false);

    view_ = new QWebEngineView(this);
    view_->setAcceptDrops(false);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this,
            [view = view_](const QPoint& at) { show_edit_menu(*view, at); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    page_ = new AppWebPage(&profile, view_);
    // Page scripts may read the clipboard and paste, both of which Qt leaves off by default.
    page_->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    page_->settings()->setAttribute(QWebEngineSettings::JavascriptCanPaste, true);

    const std::string label(window_spec.label);
    // The bridge receives two things. One is a check that the page's current URL is on the shell's
    // own origin. The other is a callback that hands each page call to route together with this
    // window.
    bridge_ = new PageBridge(
        label, [page = page_] { return is_page_origin(page->url()); },
        [this, route = std::move(route)](PageCall call) { route(std::move(call), *this); }, this);
    connect(bridge_, &PageBridge::pageFocusHeard, this, [this](bool focused) {
        if (focused) {
            showing_focus_.page_focused();
        } else {
            showing_focus_.page_blurred();
        }
    });
    // The bridge object is published in the main world under kBridgeObjectName. The injected
    // script below runs in that same world.
    channel_ = new QWebChannel(page_);
    channel_->registerObject(QString::fromUtf8(kBridgeObjectName), bridge_);
    page_->setWebChannel(channel_, QWebEngineScript::MainWorld);

    QWebEngineScript script;
    script.setName(QStringLiteral("torlu-bridge"));
    script.setSourceCode(bridge_script(window_spec.label));
    // Injecting at document creation, in the main frame only, puts the bridge script in place
    // before any page script runs, on every load.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page_->scripts().insert(script);

    // Transparency requires both the window record asking for it and the caller reporting it
    // available. Otherwise the record's colour, or the fallback, fills both the page and the
    // widget.
    if (window_spec.transparent && transparency_available) {
        setAttribute(Qt::WA_TranslucentBackground);
        page_->setBackgroundColor(Qt::transparent);
    } else {
        const auto& rgba = window_spec.background;
        const QColor background =
            rgba ? QColor(rgba->red, rgba->green, rgba->blue, rgba->alpha) : kFallbackBackground;
        page_->setBackgroundColor(background);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, background);
        setPalette(palette);
        setAutoFillBackground(true);
    }
    view_->setPage(page_);
    frame_controls_ = new FrameControls(*this, window_spec.resizable);
    activation_ = new WindowActivation(*this);

    // A resizable window takes its size as a starting size plus an optional minimum. Otherwise
    // setFixedSize pins both the minimum and the maximum to that size.
    if (window_spec.resizable) {
        resize(window_spec.size.width, window_spec.size.height);
        if (window_spec.min_size) {
            setMinimumSize(window_spec.min_size->width, window_spec.min_size->height);
        }
    } else {
        setFixedSize(window_spec.size.width, window_spec.size.height);
    }
}

// The page goes before the profile it was made from (the shell deletes windows first).
WebWindow::~WebWindow() {
    delete view_;
}

QWebEnginePage* WebWindow::page() const {
    return page_;
}

void WebWindow::start() {
    page_->load(page_url(spec_.url));
    // Centring comes before showing, so the window first appears in its final place. The results
    // are dropped because start has no way to report them.
    if (spec_.center) {
        (void)center();
    }
    if (spec_.visible) {
        (void)show();
        (void)set_focus();
    }
}

std::string WebWindow::label() const {
    return std::string(spec_.label);
}

// The widget belongs to the UI thread: a command on a worker has its window steps done there and
// waits for their outcome.
template <typename T>
std::expected<T, std::string> WebWindow::on_ui_thread_do(
    std::function<std::expected<T, std::string>()> step) const {
    if (on_ui_thread()) {
        return step();
    }
    // The guarded pointer lets the queued step see that the window was deleted while the step
    // waited in the queue. The const_cast only serves QPointer, which takes a non-const object.
    QPointer<WebWindow> self(const_cast<WebWindow*>(this));
    return run_on_ui_thread<T>(
        [self, step = std::move(step)]() -> std::expected<T, std::string> {
            if (self.isNull()) {
                return std::unexpected(std::string("the window is gone"));
            }
            return step();
        },
        kUiThreadPatience, quitting_);
}

std::expected<bool, std::string> WebWindow::is_visible() const {
    return on_ui_thread_do<bool>([this] { return std::expected<bool, std::string>(isVisible()); });
}

std::expected<bool, std::string> WebWindow::is_maximized() const {
    return on_ui_thread_do<bool>(
        [this] { return std::expected<bool, std::string>(isMaximized()); });
}

ShellResult WebWindow::show() {
    return on_ui_thread_do<void>([this] {
        QWidget::show();
        return ShellResult();
    });
}

ShellResult WebWindow::hide() {
    return on_ui_thread_do<void>([this] {
        QWidget::hide();
        return ShellResult();
    });
}

ShellResult WebWindow::change_state(Qt::WindowStates add, Qt::WindowStates remove) {
    return on_ui_thread_do<void>([this, add, remove] {
        // A hidden window keeps the state for when it is shown; it is not shown by this.
        setWindowState((windowState() & ~remove) | add);
        return ShellResult();
    });
}

ShellResult WebWindow::minimize() {
    return change_state(Qt::WindowMinimized, {});
}

ShellResult WebWindow::unminimize() {
    return change_state({}, Qt::WindowMinimized);
}

ShellResult WebWindow::maximize() {
    // Maximizing also clears minimized, so a minimized window comes back maximized. Unminimize
    // keeps the maximized bit: Minimized|Maximized becomes Maximized.
    return change_state(Qt::WindowMaximized, Qt::WindowMinimized);
}

ShellResult WebWindow::unmaximize() {
    return change_state({}, Qt::WindowMaximized);
}

ShellResult WebWindow::center() {
    return on_ui_thread_do<void>([this]() -> ShellResult {
        // Centres on the window's own screen, or else the primary screen. It uses the available
        // area, so areas the desktop keeps for itself are left out.
        const QScreen* target = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
        if (target == nullptr) {
            return std::unexpected(std::string("no screen to centre the window on"));
        }
        QRect frame = frameGeometry();
        frame.moveCenter(target->availableGeometry().center());
        move(frame.topLeft());
        return {};
    });
}

ShellResult WebWindow::set_focus() {
    return on_ui_thread_do<void>([this] {
        // WindowActivation may delay the activation while Qt still holds stale focus on this
        // window from before it was hidden.
        raise();
        activation_->activate();
        return ShellResult();
    });
}

std::expected<bool, std::string> WebWindow::had_focus_since_shown() const {
    return on_ui_thread_do<bool>(
        [this] { return std::expected<bool, std::string>(showing_focus_.had_focus()); });
}

// The window system's own show event comes after the window is shown, perhaps after the page
// heard of its focus: only the shell's showing counts.
void WebWindow::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        showing_focus_.shown();
    }
    QWidget::showEvent(event);
}

ShellResult WebWindow::set_position(std::int64_t x, std::int64_t y) {
    return on_ui_thread_do<void>([this, x, y] {
        // Coordinates arrive in physical pixels. They are clamped to int and converted to logical
        // pixels on the screen that holds that physical point before the move.
        move(logical_from_physical(QPoint(clamp_to_int(x), clamp_to_int(y))));
        return ShellResult();
    });
}

EventListeners& WebWindow::listeners() {
    return bridge_->listeners();
}

ShellResult WebWindow::start_dragging() {
    // Runs on the calling thread rather than through on_ui_thread_do, and it always reports
    // success.
    frame_controls_->move_when_dragged();
    return {};
}

}  // namespace torlu::shell
