#pragma once

#include <expected>
#include <string>

#include "store/database.h"

namespace torlu {

// Opens the database once, reads its header and closes it again, so the schema exists before
// any command runs (a missing database is made, as any command would make it) and a file that
// stopped being a database since, or lacks the tables the commands read, is told apart. Answers
// the failure's text, always ending with ": " and the path, for the tray to show; every command
// still opens its own connection and reports its own error.
std::expected<void, std::string> open_database_once(store::Database& database);

// The same read on the file as it is, changing nothing: a missing database is answered as one
// that cannot be opened ("the database file does not exist: " and the path), never made, and no
// set-up runs. For the checks that keep the tray's hint true.
std::expected<void, std::string> look_at_database(store::Database& database);

}  // namespace torlu
