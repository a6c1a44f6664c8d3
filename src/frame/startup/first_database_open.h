#pragma once

#include "store/database.h"

namespace torlu {

// Opens the database once and closes it again, so the schema exists before any command runs.
// A failure is dropped: every command opens its own connection and reports its own error.
void open_database_once(store::Database& database);

}  // namespace torlu
