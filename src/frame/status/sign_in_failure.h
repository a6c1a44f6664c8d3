#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "context/context.h"

namespace torlu {

// The event that tells the pages a browser sign-in went wrong; the text is read with
// `sign_in_notice`, so a failure during start-up, before any page listened, is not lost.
inline constexpr std::string_view kSignInFailedEvent = "torlu-sign-in-failed";

// Keeps the text for the main page, which shows it as it stands, brings the main window forward
// and tells the pages: a callback arrives from the browser, and without this what went wrong
// would reach only the log.
void announce_sign_in_trouble(Context& context, std::string text);

// A callback that failed: the user is not signed in.
void announce_sign_in_failure(Context& context, const std::string& error);

// Once the cloud sync setting has been brought in line with the account by another way than the
// sign-in's or the logout's own step (a settings save, the Vault's switch), their notice that it
// could not follow is moot: the kept text is dropped, and the pages, told the sync mode, close the
// one they show.
void close_sync_notice(Context& context, std::string_view sync_mode);

// The kept text, kept until the user closes it or it is settled, so that a main page loaded again
// shows it again; nothing when nothing is to be shown.
std::optional<std::string> sign_in_notice(Context& context);

// The user closed the notice that showed `text`.
void close_sign_in_notice(Context& context, const std::string& text);

}  // namespace torlu
