#include "frame/tray/tray_events.h"

namespace torlu {

// Placeholders until the tray behaviour lands.
void tray_icon_click_handler(Context&, const TrayIconEvent&) {}

void tray_menu_handler(Context&, std::string_view) {}

}  // namespace torlu
