#pragma once

#include <chrono>

#include "context/context.h"

namespace torlu {

// The pages try the database again with every refresh, at this pace; the native side keeps the
// same pace while they do not.
inline constexpr std::chrono::seconds kDatabaseRecheckInterval{15};

// While the database cannot be opened and no page asked about it for a whole interval (hidden
// pages stop refreshing, and the app may rest in the tray for hours), tries it again, so the
// tray's hint goes once it opens. Answers whether it tried. Called by the native side's timer
// every `kDatabaseRecheckInterval`; the attempt may wait on the database, so not on the UI
// thread.
bool recheck_database_unattended(Context& context);

}  // namespace torlu
