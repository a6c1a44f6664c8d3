#pragma once

#include <QObject>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "context/shell.h"
#include "frame/startup/setup_app.h"
#include "records/json.h"
#include "shell/bridge/page_calls.h"
#include "shell/config/shell_context.h"
#include "shell/qt/tray.h"

class QWebEnginePage;
class QWebEngineProfile;

namespace torlu::shell {

class PageSchemeHandler;
class WebWindow;

// The Qt desktop shell: the three web windows of the shell context, their pages served from the
// embedded assets under one persistent web profile, the bridge that routes page calls, event
// delivery to every page, and the tray.
class DesktopShell final : public QObject, public Shell, public TrayBuilder {
  public:
    // `storage_folder` keeps the pages' local storage and cache between runs. Once `quitting` is
    // set, a step of another thread on the UI thread fails at once and posted steps are dropped.
    DesktopShell(const ShellContext& context, const std::filesystem::path& storage_folder,
                 const std::atomic<bool>& quitting);
    ~DesktopShell() override;

    // Where page calls that are not the shell's own go (the command table).
    void set_command_handler(CommandHandler handler) { commands_ = std::move(handler); }
    void set_tray_callbacks(TrayCallbacks callbacks) { tray_callbacks_ = std::move(callbacks); }

    // Creates the windows in table order and loads their pages; the visible ones are shown.
    void create_windows();

    QWebEnginePage* page(std::string_view label) const;

    // On the UI thread, at quit: every window and the tray icon go from the screen at once, before
    // the program waits for anything (its workers, the web engine's end), and the tray stops
    // answering for a program that is going.
    void withdraw();

    // Shell. `emit` may be called from any thread: events are queued to the UI thread and reach
    // the pages in emission order, behind whatever was queued before them.
    ShellResult emit(std::string_view event, const Json& payload) override;
    // `window` and `tray` may be called from any thread; what they give does its work on the UI
    // thread.
    ShellWindow* window(std::string_view label) override;
    TrayHandle* tray(std::string_view id) override;
    // Hides the windows and the tray icon first (`withdraw`), then ends the event loop.
    void exit(int code) override;
    void post_window_steps(std::function<void()> steps) override;
    std::vector<ScreenArea> screens() const override;

    // TrayBuilder
    std::expected<std::shared_ptr<MenuItemHandle>, std::string> build_tray(
        const TraySpec& tray_spec) override;

  private:
    void route(PageCall call, WebWindow& window);
    WebWindow* find_window(std::string_view label) const;

    const ShellContext& context_;
    const std::atomic<bool>& quitting_;
    QWebEngineProfile* profile_;
    PageSchemeHandler* scheme_handler_;
    std::vector<std::unique_ptr<WebWindow>> windows_;
    std::unique_ptr<SystemTray> tray_;
    // `tray_` as commands on workers read it; set on the UI thread once the tray is built.
    std::atomic<SystemTray*> tray_seen_{nullptr};
    CommandHandler commands_;
    TrayCallbacks tray_callbacks_;
};

}  // namespace torlu::shell
