/*
 * Decides from the Qt platform name whether windows may be transparent. Wayland always counts as
 * composited, and platforms other than Wayland and X11 never do. Under X11 it asks the X server,
 * over Qt's own xcb connection, whether any client owns screen 0's compositing-manager selection.
 */
#include "shell/qt/compositor.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

namespace torlu::shell {
namespace {

bool x11_compositor_running() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return false;
    }
    // The compositing manager of screen 0 owns this selection (EWMH).
    constexpr char kSelection[] = "_NET_WM_CM_S0";
    // The second argument asks for the atom only if it already exists. If no client ever created
    // it, the reply carries XCB_ATOM_NONE and no compositor can own the selection.
    const auto atom_cookie = xcb_intern_atom(connection, 1, sizeof(kSelection) - 1, kSelection);
    // xcb replies are allocated with malloc, and the unique_ptr frees them with `free` on every
    // return path.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, atom_cookie, nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) {
        return false;
    }
    const auto owner_cookie = xcb_get_selection_owner(connection, atom->atom);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, owner_cookie, nullptr), &std::free);
    // A failed request yields a null reply, which counts the same as no owner: no transparency.
    return owner && owner->owner != XCB_WINDOW_NONE;
}

}  // namespace

bool transparency_available() {
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) {
        return true;
    }
    if (platform == QLatin1String("xcb")) {
        return x11_compositor_running();
    }
    return false;
}

}  // namespace torlu::shell
