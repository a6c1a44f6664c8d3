/*
 * Converts points and screen rectangles between Qt's logical pixels and physical pixels. Each
 * screen is scaled about its own top-left corner by its device pixel ratio. The file also reports
 * every screen's full and available area converted the same way.
 */
#include "shell/qt/screen_pixels.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace torlu::shell {
namespace {

// Scales the logical corners about origin. The bottom-right is first computed as the exclusive
// corner and then stepped back one pixel, because QRect's corners are inclusive. For example,
// logical 0,0 size 100x50 at ratio 2 gives (0,0) to (199,99), which is 200x100.
QRect physical_rect(const QRect& logical, QPoint origin, qreal ratio) {
    const QPoint top_left = origin + (logical.topLeft() - origin) * ratio;
    const QPoint bottom_right =
        origin + (logical.topLeft() + QPoint(logical.width(), logical.height()) - origin) * ratio;
    return QRect(top_left, bottom_right - QPoint(1, 1));
}

PixelRect pixel_rect(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

const QScreen* screen_holding_physical(QPoint physical) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        if (physical_rect(geometry, geometry.topLeft(), screen->devicePixelRatio())
                .contains(physical)) {
            return screen;
        }
    }
    // When no screen's physical area holds the point, the primary screen is used instead. That can
    // be null when there are no screens.
    return QGuiApplication::primaryScreen();
}

}  // namespace

QPoint physical_from_logical(QPoint logical) {
    const QScreen* screen = QGuiApplication::screenAt(logical);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    // With no screen at all, the point is returned unscaled.
    if (screen == nullptr) {
        return logical;
    }
    const QPoint origin = screen->geometry().topLeft();
    return origin + (logical - origin) * screen->devicePixelRatio();
}

QPoint logical_from_physical(QPoint physical) {
    const QScreen* screen = screen_holding_physical(physical);
    if (screen == nullptr) {
        return physical;
    }
    const QPoint origin = screen->geometry().topLeft();
    return origin + (physical - origin) / screen->devicePixelRatio();
}

std::vector<ScreenArea> screen_areas() {
    std::vector<ScreenArea> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const qreal ratio = screen->devicePixelRatio();
        const QPoint origin = screen->geometry().topLeft();
        areas.push_back({
            .geometry = pixel_rect(physical_rect(screen->geometry(), origin, ratio)),
            .available = pixel_rect(physical_rect(screen->availableGeometry(), origin, ratio)),
            .scale = ratio,
        });
    }
    return areas;
}

}  // namespace torlu::shell
