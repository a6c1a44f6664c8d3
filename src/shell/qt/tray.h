#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "context/shell.h"
#include "frame/startup/setup_app.h"
#include "frame/tray/tray_events.h"

class QMenu;

namespace torlu::shell {

struct TrayCallbacks {
    std::function<void(const TrayIconEvent&)> on_icon;
    std::function<void(std::string_view item_id)> on_menu;
};

// The system tray icon with its menu. The menu opens on the right button (Qt's own handling);
// every other activation goes to the icon callback.
//
// The icon itself comes a moment after the menu: Qt decides once per process whether an icon goes
// to a panel over the session bus, with blocking calls that wait up to 25 s each for a panel that
// owns the bus name and does not answer. That question is asked on a thread of its own, so the
// UI thread, which is the web engine's too, never waits on it; the icon is made once it is known.
class SystemTray final : public QObject, public TrayHandle {
  public:
    SystemTray(const TraySpec& tray_spec, const QImage& icon, TrayCallbacks callbacks);
    ~SystemTray() override;

    const std::string& id() const { return id_; }
    std::shared_ptr<MenuItemHandle> status_item() const { return status_item_; }

    // Takes the icon off the tray for good (quit): what is set on it later stays unseen.
    void withdraw();

    ShellResult set_icon_png(std::span<const unsigned char> png) override;
    ShellResult set_tooltip(std::string_view text) override;

  private:
    void ask_how_icons_are_shown();
    void make_icon();

    std::string id_;
    std::unique_ptr<QMenu> menu_;
    TrayCallbacks callbacks_;
    // What the icon shows, kept until it is made and as it changes after.
    QIcon image_;
    QString tooltip_;
    bool withdrawn_ = false;
    QSystemTrayIcon* icon_ = nullptr;  // made once Qt knows where icons go
    std::shared_ptr<MenuItemHandle> status_item_;
};

// What the icon handlers hear of one of Qt's activations, at the pointer's position (physical
// pixels).
std::vector<TrayIconEvent> tray_icon_events(QSystemTrayIcon::ActivationReason reason, double x,
                                            double y);

// Menu texts are shown as given: "&" is not a mnemonic marker here.
QString menu_text(std::string_view text);

// Nothing when the bytes are not a PNG image.
std::optional<QImage> decode_png(std::span<const unsigned char> png);

}  // namespace torlu::shell
