#pragma once

#include <string>

#include "store/database.h"

namespace torlu::testing {

// The `sync_state` key 'collector_state' as the database holds it ("<none>" for a row that is
// missing).
inline std::string collector_state_key(store::Database& database) {
    auto connection = database.open();
    if (!connection) {
        return "<no database>";
    }
    auto statement =
        connection->prepare("SELECT value FROM sync_state WHERE key = 'collector_state'");
    if (!statement || !statement->step().value_or(false)) {
        return "<none>";
    }
    return statement->column_text(0).value_or("<bad>");
}

// "<pause> <key>": the settings row's `capture_paused_until` and the `sync_state` key
// 'collector_state' as the database holds them ("<none>" for a row that is missing).
inline std::string collector_rows_text(store::Database& database) {
    auto connection = database.open();
    if (!connection) {
        return "<no database>";
    }
    auto pause = connection->prepare("SELECT capture_paused_until FROM user_settings");
    const bool paused_row = pause && pause->step().value_or(false);
    return (paused_row ? std::to_string(pause->column_int64(0).value_or(-99)) : "<none>") + " " +
           collector_state_key(database);
}

}  // namespace torlu::testing
