#include "frame/status/sign_in_failure.h"

#include <utility>

#include "frame/windows/window_commands.h"
#include "records/json.h"

namespace torlu {

void announce_sign_in_trouble(Context& context, std::string text) {
    if (auto kept = context.state.sign_in_failure.lock()) {
        **kept = std::move(text);
    }
    open_main_window(context, std::nullopt);
    (void)context.shell.emit(kSignInFailedEvent, Json(nullptr));
}

void announce_sign_in_failure(Context& context, const std::string& error) {
    announce_sign_in_trouble(context, "Sign-in failed: " + error);
}

std::optional<std::string> take_sign_in_failure(Context& context) {
    auto kept = context.state.sign_in_failure.lock();
    if (!kept) {
        return std::nullopt;
    }
    return std::exchange(**kept, std::nullopt);
}

}  // namespace torlu
