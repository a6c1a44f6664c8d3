#pragma once

#include <optional>
#include <string>

#include "context/context.h"

namespace torlu {

// The event that tells the main page a tray menu action was refused; the text is taken with
// `take_tray_action_refusal`.
inline constexpr std::string_view kTrayActionRefusedEvent = "torlu-tray-action-refused";

// A native menu has no place for text: the refusal goes to the main page, which shows it as it
// stands, and the main window comes forward to show it.
void announce_tray_action_refusal(Context& context, std::string text);

// The kept refusal, handed out once; nothing when no tray action was refused since the last take.
std::optional<std::string> take_tray_action_refusal(Context& context);

}  // namespace torlu
