/*
 * Keeps a refused tray action's text in the tray-refusal slot of the shared state and raises the
 * refused event; taking reads that same slot through the shared kept-text helpers.
 */
#include "frame/status/tray_action_refusal.h"

#include <utility>

#include "frame/status/kept_text.h"

namespace torlu {

void announce_tray_action_refusal(Context& context, std::string text) {
    announce_kept_text(context, context.state.tray_action_refusal, kTrayActionRefusedEvent,
                       std::move(text));
}

std::optional<std::string> take_tray_action_refusal(Context& context) {
    return take_kept_text(context.state.tray_action_refusal);
}

}  // namespace torlu
