#pragma once

#include <optional>
#include <string>

#include "context/context.h"

namespace torlu {

// The event that tells the pages a browser sign-in callback failed; the text is taken with
// `take_sign_in_failure`, so a failure during start-up, before any page listened, is not lost.
inline constexpr std::string_view kSignInFailedEvent = "torlu-sign-in-failed";

// Keeps the error for the main page, brings the main window forward and tells the pages: a
// callback arrives from the browser, and without this its failure would reach only the log.
void announce_sign_in_failure(Context& context, const std::string& error);

// The kept error, handed out once; nothing when no callback failed since the last take.
std::optional<std::string> take_sign_in_failure(Context& context);

}  // namespace torlu
