#pragma once

#include "store/sqlite.h"

namespace torlu::store {

// Reads the database file behind `connection`: SQLite reads nothing of it until a statement
// needs it, and a file replaced by something else while its write-ahead log stays beside it
// would still answer from the log. "file is not a database" for a file that holds something
// else; SQLite's own text for a file it cannot read.
DbResult<void> check_database_file(Connection& connection);

// Whether the file the connection opened was deleted or another took its name since. A file
// system that cannot tell (the Windows form keeps an open file from being moved) says no.
bool file_has_moved(sqlite3* db);

}  // namespace torlu::store
