#pragma once

#include "context/context.h"
#include "store/database.h"

namespace torlu::cloud {

// true when the settings row's sync mode is exactly "pro_cloud"; false on any failure to read
// it (no database, no row, a value that is not text).
bool settings_in_cloud_mode(store::Database& database);

// Whether a question and the open threads may leave this machine: only while the user chose the
// cloud sync mode and the collector is not under the private shield.
bool cloud_questions_allowed(Context& context);

}  // namespace torlu::cloud
