#include "frame/status/sign_in_failure.h"

#include <utility>

#include "frame/status/kept_text.h"

namespace torlu {

void announce_sign_in_trouble(Context& context, std::string text) {
    announce_kept_text(context, context.state.sign_in_failure, kSignInFailedEvent, std::move(text));
}

void announce_sign_in_failure(Context& context, const std::string& error) {
    announce_sign_in_trouble(context, "Sign-in failed: " + error);
}

std::optional<std::string> take_sign_in_failure(Context& context) {
    return take_kept_text(context.state.sign_in_failure);
}

}  // namespace torlu
