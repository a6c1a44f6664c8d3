#pragma once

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

// Body of `save_settings`: writes the row (threshold clamped, update time now), brings the
// collector policy in line, tells the pages, and answers the stored row.
std::expected<UserSettings, std::string> save_settings(Context& context,
                                                       const UserSettings& settings);

}  // namespace torlu::store
