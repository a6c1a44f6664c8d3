/*
 * Owns the Qt side of the shell: one named web engine profile with on-disk storage and a handler
 * for the page scheme, one WebWindow per window spec, and at most one system tray. Calls from
 * every page come back through `route`, which passes them with the context's permissions to
 * `route_page_call`. Shell methods called from worker threads reach the UI thread through posted
 * steps. Those steps are dropped if the shell is gone (QPointer) or the quitting flag is set.
 * Workers read the tray through an atomic pointer rather than the owning member.
 */
#include "shell/qt/desktop_shell.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <cstdlib>

#include "records/json.h"
#include "shell/config/app_identity.h"
#include "shell/qt/compositor.h"
#include "shell/qt/page_bridge.h"
#include "shell/qt/qt_text.h"
#include "shell/qt/scheme_handler.h"
#include "shell/qt/screen_pixels.h"
#include "shell/qt/ui_thread.h"
#include "shell/qt/web_window.h"

namespace torlu::shell {
namespace {

QIcon application_icon() {
    QIcon icon;
    for (const char* name :
         {":/torlu/icons/32x32.png", ":/torlu/icons/128x128.png", ":/torlu/icons/128x128@2x.png"}) {
        icon.addFile(QString::fromLatin1(name));
    }
    return icon;
}

}  // namespace

DesktopShell::DesktopShell(const ShellContext& context, const std::filesystem::path& storage_folder,
                           const std::atomic<bool>& quitting)
    : context_(context), quitting_(quitting) {
    // A named profile keeps local storage on disk; the default one forgets it at exit.
    profile_ = new QWebEngineProfile(QStringLiteral("torlu"), this);
    profile_->setPersistentStoragePath(to_qstring((storage_folder / "storage").string()));
    profile_->setCachePath(to_qstring((storage_folder / "cache").string()));
    profile_->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    profile_->settings()->setAttribute(QWebEngineSettings::JavascriptCanPaste, true);
    scheme_handler_ = new PageSchemeHandler(context_, this);
    profile_->installUrlSchemeHandler(QByteArray(kPageScheme.data(), kPageScheme.size()),
                                      scheme_handler_);
}

DesktopShell::~DesktopShell() {
    // Pages must be gone before their profile.
    tray_seen_ = nullptr;
    tray_.reset();
    windows_.clear();
    // The profile is deleted here, after the windows, rather than left among the QObject children.
    delete profile_;
}

// Windows are built in table order and stored before any is started. Each routing lambda captures
// `this`, which is why the destructor clears `windows_` first.
void DesktopShell::create_windows() {
    const QIcon icon = application_icon();
    const bool transparency = transparency_available();
    for (const WindowSpec& window_spec : context_.windows) {
        windows_.push_back(std::make_unique<WebWindow>(
            window_spec, *profile_, icon, transparency,
            [this](PageCall call, WebWindow& caller) { route(std::move(call), caller); },
            quitting_));
    }
    for (const auto& window : windows_) {
        window->start();
    }
}

// When no command handler has been set, a handler that returns false for every invocation is
// passed instead.
void DesktopShell::route(PageCall call, WebWindow& window) {
    const CommandHandler no_commands = [](Invocation) { return false; };
    route_page_call(std::move(call), context_.permissions, window,
                    commands_ ? commands_ : no_commands);
}

// Linear search by label. The first match wins, and an unknown label gives null.
WebWindow* DesktopShell::find_window(std::string_view label) const {
    for (const auto& window : windows_) {
        if (window->label() == label) {
            return window.get();
        }
    }
    return nullptr;
}

QWebEnginePage* DesktopShell::page(std::string_view label) const {
    WebWindow* window = find_window(label);
    return window != nullptr ? window->page() : nullptr;
}

// The event name is copied into a std::string, because the view may not outlive the posted step,
// and the payload is captured by copy. Success is returned at once; delivery happens later on the
// UI thread and its outcome is not reported.
ShellResult DesktopShell::emit(std::string_view event, const Json& payload) {
    QPointer<DesktopShell> self(this);
    post_to_ui_thread([self, event = std::string(event), payload] {
        if (self.isNull()) {
            return;
        }
        for (const auto& window : self->windows_) {
            window->bridge().deliver_event(event, payload);
        }
    });
    return {};
}

ShellWindow* DesktopShell::window(std::string_view label) {
    return find_window(label);
}

// Reads the atomic rather than `tray_`, since workers call this. It returns null until a tray is
// built or when the id differs.
TrayHandle* DesktopShell::tray(std::string_view id) {
    SystemTray* tray = tray_seen_.load();
    return tray != nullptr && tray->id() == id ? tray : nullptr;
}

// With no application object there is no event loop to end, so the process exits at once. From
// another thread, withdrawal and exit are posted. The exit still runs if the shell is already
// destroyed; only the withdrawal is skipped.
void DesktopShell::exit(int code) {
    if (QCoreApplication::instance() == nullptr) {
        std::exit(code);
    }
    if (on_ui_thread()) {
        withdraw();
        QCoreApplication::exit(code);
        return;
    }
    post_to_ui_thread([self = QPointer<DesktopShell>(this), code] {
        if (!self.isNull()) {
            self->withdraw();
        }
        QCoreApplication::exit(code);
    });
}

void DesktopShell::withdraw() {
    for (const auto& window : windows_) {
        (void)window->hide();
    }
    if (tray_) {
        tray_->withdraw();
    }
    // What the window system was asked reaches it now: the UI thread may wait next.
    QGuiApplication::sync();
}

// The quitting flag is checked both before posting and when the step runs, since quitting may
// begin while the step waits in the queue.
void DesktopShell::post_window_steps(std::function<void()> steps) {
    if (quitting_) {
        return;
    }
    post_to(this, [this, steps = std::move(steps)] {
        if (!quitting_) {
            steps();
        }
    });
}

// When no result comes back from the UI thread within kUiThreadPatience (or while quitting), the
// caller gets an empty list.
std::vector<ScreenArea> DesktopShell::screens() const {
    auto areas = run_on_ui_thread<std::vector<ScreenArea>>(
        [] { return std::expected<std::vector<ScreenArea>, std::string>(screen_areas()); },
        kUiThreadPatience, quitting_);
    return areas ? std::move(*areas) : std::vector<ScreenArea>();
}

// An unreadable PNG returns an error and leaves any existing tray as it was. Otherwise
// `tray_seen_` is nulled before the old tray is replaced and published only once the new one is in
// place. Workers therefore never see a tray that is being destroyed.
std::expected<std::shared_ptr<MenuItemHandle>, std::string> DesktopShell::build_tray(
    const TraySpec& tray_spec) {
    auto image = decode_png(tray_spec.icon_png);
    if (!image) {
        return std::unexpected(std::string("the tray icon is not a readable PNG image"));
    }
    tray_seen_ = nullptr;
    tray_ = std::make_unique<SystemTray>(tray_spec, *image, tray_callbacks_);
    tray_seen_ = tray_.get();
    return tray_->status_item();
}

}  // namespace torlu::shell
