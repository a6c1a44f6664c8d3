#pragma once

#include <chrono>

#include "context/context.h"

namespace torlu {

// The pages try the database again with every refresh, at this pace; the native side keeps the
// same pace while they do not.
inline constexpr std::chrono::seconds kDatabaseRecheckInterval{15};

// While no page asked about the database for a whole interval (hidden pages stop refreshing, and
// the app may rest in the tray for hours), checks it as they would, so the tray's hint comes when
// the file stops being a database or is deleted, and goes once it opens again, however the file
// came back. The check opens the file as it is on a connection of its own, runs one pragma and a
// 16-byte read, and closes it. Answers whether it checked. Called by the native side's timer every
// `kDatabaseRecheckInterval`; the check may wait on the database, so not on the UI thread.
bool recheck_database_unattended(Context& context);

}  // namespace torlu
