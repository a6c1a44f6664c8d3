#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "context/context.h"

namespace torlu {

// A text for the main page that arrives from outside it (a browser callback, a tray menu item),
// kept until the page takes it: a page that is still loading, or that loads again, when the event
// goes out would otherwise never hear of it.
using KeptText = PoisonableMutex<std::optional<std::string>, IfHolderFails::stay_usable>;

// Keeps `text` in `slot` (a newer text replaces one not yet taken), brings the main window
// forward as it stands and raises `event`, on which the main page takes the text.
void announce_kept_text(Context& context, KeptText& slot, std::string_view event, std::string text);

// The kept text, handed out once, so the page that takes it at its start and on the event shows
// it once; nothing when nothing was kept since the last take. For a text shown only a moment
// (a toast).
std::optional<std::string> take_kept_text(KeptText& slot);

// The kept text, left kept: for a text that stays on screen until the user closes it, which a
// page loaded again must show again.
std::optional<std::string> read_kept_text(KeptText& slot);

// The user closed `text`: it goes, unless a newer text took its place meanwhile.
void close_kept_text(KeptText& slot, std::string_view text);

}  // namespace torlu
