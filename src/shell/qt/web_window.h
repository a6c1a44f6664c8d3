#pragma once

#include <QIcon>
#include <QWidget>
#include <atomic>
#include <memory>

#include "context/shell.h"
#include "shell/bridge/page_calls.h"
#include "shell/bridge/showing_focus.h"
#include "shell/config/window_specs.h"

class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace torlu::shell {

class AppWebPage;
class FrameControls;
class PageBridge;
class WindowActivation;

// One frameless application window holding one web view, built from its window record.
class WebWindow final : public QWidget, public ShellWindow, public PageTarget {
  public:
    // From another thread, an operation fails at once once `quitting` is set.
    WebWindow(const WindowSpec& window_spec, QWebEngineProfile& profile, const QIcon& icon,
              bool transparency_available, std::function<void(PageCall, WebWindow&)> route,
              const std::atomic<bool>& quitting);
    ~WebWindow() override;

    QWebEnginePage* page() const;
    PageBridge& bridge() const { return *bridge_; }
    // Loads the window's page and shows it when the record says so.
    void start();

    // ShellWindow. From another thread an operation runs on the UI thread while the caller
    // waits.
    std::string label() const override;
    std::expected<bool, std::string> is_visible() const override;
    std::expected<bool, std::string> is_maximized() const override;
    ShellResult show() override;
    ShellResult hide() override;
    ShellResult minimize() override;
    ShellResult unminimize() override;
    ShellResult maximize() override;
    ShellResult unmaximize() override;
    ShellResult center() override;
    ShellResult set_focus() override;
    std::expected<bool, std::string> had_focus_since_shown() const override;
    ShellResult set_position(std::int64_t x, std::int64_t y) override;

    // PageTarget
    EventListeners& listeners() override;
    ShellResult start_dragging() override;
    bool resizable() const override { return spec_.resizable; }
    ShellWindow& window() override { return *this; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    ShellResult change_state(Qt::WindowStates add, Qt::WindowStates remove);
    template <typename T>
    std::expected<T, std::string> on_ui_thread_do(
        std::function<std::expected<T, std::string>()> step) const;

    WindowSpec spec_;
    const std::atomic<bool>& quitting_;
    QWebEngineView* view_;
    AppWebPage* page_;
    QWebChannel* channel_;
    PageBridge* bridge_;
    FrameControls* frame_controls_;
    WindowActivation* activation_;
    ShowingFocus showing_focus_;
};

}  // namespace torlu::shell
