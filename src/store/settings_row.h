#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "context/context.h"
#include "records/user_settings.h"
#include "store/database.h"
#include "store/sqlite.h"

namespace torlu::store {

// Builds the settings record from the first row of a statement that selects the twelve settings
// columns in record order and takes no parameters.
DbResult<UserSettings> read_user_settings_row(Statement& statement, const Database& database);

// Body of `get_settings`; also the read-back of every command that changes the row.
std::expected<UserSettings, std::string> get_settings(Context& context);

// Writes the row from a page's copy (threshold clamped, update time `now`) and returns the sync
// mode the row holds: the account columns change only through sign-in and logout.
std::expected<std::string, std::string> write_settings(Context& context,
                                                       const UserSettings& settings,
                                                       std::int64_t now);

}  // namespace torlu::store
