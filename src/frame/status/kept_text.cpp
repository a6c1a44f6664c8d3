#include "frame/status/kept_text.h"

#include <utility>

#include "frame/windows/window_commands.h"
#include "records/json.h"

namespace torlu {

void announce_kept_text(Context& context, KeptText& slot, std::string_view event,
                        std::string text) {
    if (auto kept = slot.lock()) {
        **kept = std::move(text);
    }
    open_main_window(context, std::nullopt);
    (void)context.shell.emit(event, Json(nullptr));
}

std::optional<std::string> take_kept_text(KeptText& slot) {
    auto kept = slot.lock();
    if (!kept) {
        return std::nullopt;
    }
    return std::exchange(**kept, std::nullopt);
}

std::optional<std::string> read_kept_text(KeptText& slot) {
    auto kept = slot.lock();
    if (!kept) {
        return std::nullopt;
    }
    return **kept;
}

void close_kept_text(KeptText& slot, std::string_view text) {
    auto kept = slot.lock();
    if (kept && **kept == text) {
        **kept = std::nullopt;
    }
}

}  // namespace torlu
