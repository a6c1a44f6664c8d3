#pragma once

#include <string_view>

#include "store/sqlite.h"

namespace torlu::store {

// The reason given, before the path, for a file that opens as a database but lacks tables the
// commands read (a database made anew by another program, or emptied in place).
inline constexpr std::string_view kMissingTablesText = "the database lacks the app's tables";

// Whether `work_threads` has the column added since the first version (its name in any case).
// A read that failed (memory ran short, the file is not a database) answers its error.
DbResult<bool> has_snoozed_until_column(Connection& connection);

// Whether the commands can run on the database as it is: every table, with the column added
// since the first version. What else the set-up adds (indexes, seed rows, the event counts) they
// do without. Only reads; a read that failed answers its error, never a missing table.
DbResult<bool> schema_usable(Connection& connection);

// Whether the database holds no table at all: a new one. A database that cannot be read is not
// taken for empty.
bool lacks_every_table(Connection& connection);

}  // namespace torlu::store
