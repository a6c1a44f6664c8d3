#include "frame/status/sign_in_failure.h"

#include <utility>

#include "frame/status/kept_text.h"
#include "records/json.h"

namespace torlu {

void announce_sign_in_trouble(Context& context, std::string text) {
    announce_kept_text(context, context.state.sign_in_failure, kSignInFailedEvent, std::move(text));
}

void announce_sign_in_failure(Context& context, const std::string& error) {
    announce_sign_in_trouble(context, "Sign-in failed: " + error);
}

void close_sync_notice(Context& context, std::string_view sync_mode) {
    if (auto kept = context.state.sign_in_failure.lock()) {
        **kept = std::nullopt;
    }
    (void)context.shell.emit("torlu-state-changed", Json{{"syncMode", std::string(sync_mode)}});
}

std::optional<std::string> sign_in_notice(Context& context) {
    return read_kept_text(context.state.sign_in_failure);
}

void close_sign_in_notice(Context& context, const std::string& text) {
    close_kept_text(context.state.sign_in_failure, text);
}

}  // namespace torlu
