#pragma once

#include <string_view>

#include "context/context.h"

namespace torlu {

// A tray icon event as the shell reports it; the position is in physical pixels.
struct TrayIconEvent {
    enum class Kind { Click, DoubleClick, Enter, Move, Leave };
    enum class Button { Left, Right, Middle };
    enum class ButtonState { Up, Down };
    Kind kind = Kind::Click;
    Button button = Button::Left;
    ButtonState state = ButtonState::Up;
    double x = 0;
    double y = 0;
};

// Left-button release toggles the tray popover beside the icon; everything else is ignored.
void tray_icon_click_handler(Context& context, const TrayIconEvent& event);

// Acts on the id of the chosen tray menu item. Called on the UI thread, it waits for no change:
// the pause is queued among the changes and made on their thread.
void tray_menu_handler(Context& context, std::string_view item_id);

}  // namespace torlu
