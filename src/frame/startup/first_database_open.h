#pragma once

#include <expected>
#include <string>

#include "store/database.h"

namespace torlu {

// Opens the database once, reads its header and closes it again, so the schema exists before
// any command runs and a file that stopped being a database since is told apart. Answers the failure's text, always ending with ": " and the path, for the tray to show; every
// command still opens its own connection and reports its own error.
std::expected<void, std::string> open_database_once(store::Database& database);

}  // namespace torlu
