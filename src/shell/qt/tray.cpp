#include "shell/qt/tray.h"

#include <QAction>
#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <system_error>
#include <thread>

#include "shell/qt/qt_text.h"
#include "shell/qt/screen_pixels.h"
#include "shell/qt/ui_thread.h"

namespace torlu::shell {
namespace {

// The pointer position in physical pixels, as the tray handlers expect it.
std::pair<double, double> pointer_position() {
    const QPoint physical = physical_from_logical(QCursor::pos());
    return {physical.x(), physical.y()};
}

class MenuItem final : public MenuItemHandle {
  public:
    explicit MenuItem(QAction* action) : action_(action) {}
    ShellResult set_text(std::string_view text) override {
        post_to_ui_thread([action = action_, text = menu_text(text)] {
            if (!action.isNull()) {
                action->setText(text);
            }
        });
        return {};
    }

  private:
    QPointer<QAction> action_;
};

}  // namespace

std::vector<TrayIconEvent> tray_icon_events(QSystemTrayIcon::ActivationReason reason, double x,
                                            double y) {
    using Kind = TrayIconEvent::Kind;
    using Button = TrayIconEvent::Button;
    constexpr auto kUp = TrayIconEvent::ButtonState::Up;
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return {{Kind::Click, Button::Left, kUp, x, y}};
        case QSystemTrayIcon::DoubleClick:
            // Qt reports the second click of a double click only as the double click; the
            // release that ends it is a left release like any other, and the handlers hear it.
            return {{Kind::DoubleClick, Button::Left, kUp, x, y},
                    {Kind::Click, Button::Left, kUp, x, y}};
        case QSystemTrayIcon::MiddleClick:
            return {{Kind::Click, Button::Middle, kUp, x, y}};
        case QSystemTrayIcon::Context:
            return {{Kind::Click, Button::Right, kUp, x, y}};
        default:
            return {};
    }
}

std::optional<QImage> decode_png(std::span<const unsigned char> png) {
    QImage image;
    if (!image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG")) {
        return std::nullopt;
    }
    return image;
}

QString menu_text(std::string_view text) {
    return to_qstring(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

SystemTray::SystemTray(const TraySpec& tray_spec, const QImage& icon, TrayCallbacks callbacks)
    : id_(tray_spec.id),
      menu_(std::make_unique<QMenu>()),
      callbacks_(std::move(callbacks)),
      image_(QPixmap::fromImage(icon)),
      tooltip_(to_qstring(tray_spec.tooltip)) {
    for (const TrayMenuItem& item : tray_spec.items) {
        QAction* action = menu_->addAction(menu_text(item.text));
        action->setEnabled(item.enabled);
        connect(action, &QAction::triggered, this,
                [on_menu = callbacks_.on_menu, id = item.id] { on_menu(id); });
        if (item.id == kTrayStatusItemId) {
            status_item_ = std::make_shared<MenuItem>(action);
        }
    }
    ask_how_icons_are_shown();
}

// A tray icon object asks, as it is made, whether a panel takes icons over the session bus, and
// Qt keeps the answer for the process: one made and dropped here lets the real one, made on the
// UI thread after, find the answer known. The thread is left to end by itself: a panel that never
// answers holds it for as long as the bus lets it wait, and nothing waits for it, quitting
// included.
void SystemTray::ask_how_icons_are_shown() {
    try {
        std::thread([self = QPointer<SystemTray>(this)] {
            { const QSystemTrayIcon asking; }
            post_to_ui_thread([self] {
                if (!self.isNull()) {
                    self->make_icon();
                }
            });
        }).detach();
    } catch (const std::system_error&) {
        // No thread to ask on: the icon asks here, as Qt would have it.
        make_icon();
    }
}

void SystemTray::make_icon() {
    if (withdrawn_ || icon_ != nullptr) {
        return;
    }
    icon_ = new QSystemTrayIcon(image_, this);
    icon_->setToolTip(tooltip_);
    icon_->setContextMenu(menu_.get());
    connect(icon_, &QSystemTrayIcon::activated, this,
            [on_icon = callbacks_.on_icon](QSystemTrayIcon::ActivationReason reason) {
                const auto [x, y] = pointer_position();
                for (const TrayIconEvent& event : tray_icon_events(reason, x, y)) {
                    on_icon(event);
                }
            });
    icon_->show();
}

SystemTray::~SystemTray() {
    withdraw();
}

void SystemTray::withdraw() {
    withdrawn_ = true;
    if (icon_ != nullptr) {
        icon_->hide();
    }
}

ShellResult SystemTray::set_icon_png(std::span<const unsigned char> png) {
    auto image = decode_png(png);
    if (!image) {
        return std::unexpected(std::string("the tray icon is not a readable PNG image"));
    }
    // Pixmaps belong to the UI thread; the decoded image travels there.
    post_to_ui_thread([self = QPointer<SystemTray>(this), image = std::move(*image)] {
        if (self.isNull()) {
            return;
        }
        self->image_ = QIcon(QPixmap::fromImage(image));
        if (self->icon_ != nullptr) {
            self->icon_->setIcon(self->image_);
        }
    });
    return {};
}

ShellResult SystemTray::set_tooltip(std::string_view text) {
    post_to_ui_thread([self = QPointer<SystemTray>(this), tooltip = to_qstring(text)] {
        if (self.isNull()) {
            return;
        }
        self->tooltip_ = tooltip;
        if (self->icon_ != nullptr) {
            self->icon_->setToolTip(tooltip);
        }
    });
    return {};
}

}  // namespace torlu::shell
