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

// Whether the settings row still names a cloud account: the sync mode "pro_cloud", an e-mail or a
// tenant. A missing row names none.
DbResult<bool> row_names_account(Connection& connection);

// Body of `get_settings`; also the read-back of every command that changes the row.
std::expected<UserSettings, std::string> get_settings(Context& context);

// What a settings save leaves as it was: the columns only sign-in, logout and the pause change.
struct StoredRowState {
    std::string sync_mode;
    std::int64_t paused_until = 0;
};

// Writes the row from a page's copy on `connection` (threshold clamped, update time `now`) and
// returns what the row keeps of its own: the account columns change only through sign-in and
// logout, the pause only through the pause and the collector's state.
DbResult<StoredRowState> write_settings(Connection& connection, const UserSettings& settings,
                                        std::int64_t now);

}  // namespace torlu::store
