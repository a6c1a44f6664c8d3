#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "context/context.h"
#include "records/database_status.h"

namespace torlu {

// Splits the opener's text ("{reason}: {path}") into the reason and the path shown apart; a text
// that does not end with the path (a set-up failure such as "database is locked") is all reason.
DatabaseStatus database_status_from_error(std::string_view error, std::string_view path);

// The answer of a check that ran short of memory: it could not tell whether the database opens.
inline constexpr std::string_view kDatabaseCheckShortOfMemoryText =
    "not enough memory to check the database";

// Looks at the database file again and answers whether it opens, making nothing (a missing file
// is one that does not open). A change either way is kept in `AppState` and the tray's tooltip
// follows it: the hint stays until the database opens. Once it opens, a policy file that holds
// no policy is made anew with the collector's state the rows hold (where that is not live), and
// the rows that may have parted from the file (`AppState::collector_rows_unsure`) are brought in
// line. A look that ran short of memory answers `kDatabaseCheckShortOfMemoryText` and changes
// nothing shown.
std::expected<DatabaseStatus, std::string> check_database(Context& context);

// Body of `get_database_status`, which the pages call with every refresh: `check_database`, and
// the moment they asked is noted, so the native side knows when they stopped asking.
std::expected<DatabaseStatus, std::string> get_database_status(Context& context);

}  // namespace torlu
