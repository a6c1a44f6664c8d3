/*
 * Checks, by reads alone, whether an opened database carries what the commands need. The list of
 * tables is cut from the schema script itself, so a table added there is checked with no second
 * list to keep. Each table is looked up in sqlite_master, and then the columns of work_threads are
 * scanned for snoozed_until. A read that fails is handed back as its error, never as a false.
 */
#include "store/schema_check.h"

#include <string>
#include <vector>

#include "records/text.h"
#include "store/schema.h"

namespace torlu::store {
namespace {

// The tables the schema script creates: the commands read every one of them.
std::vector<std::string_view> created_tables() {
    // Each name runs from the end of this prefix to the first space, parenthesis or newline:
    // "raw_events (" gives "raw_events". The views point into the constant script, so they stay
    // valid after the vector is returned.
    constexpr std::string_view kCreate = "CREATE TABLE IF NOT EXISTS ";
    std::vector<std::string_view> names;
    for (auto at = kSchemaScript.find(kCreate); at != std::string_view::npos;
         at = kSchemaScript.find(kCreate, at)) {
        // The next search starts past the prefix, so the same match is not found again.
        at += kCreate.size();
        const auto end = kSchemaScript.find_first_of(" (\n", at);
        names.push_back(kSchemaScript.substr(at, end - at));
    }
    return names;
}

DbResult<bool> table_exists(Connection& connection, std::string_view name) {
    auto statement =
        connection.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    if (!statement) {
        return std::unexpected(std::move(statement.error()));
    }
    if (auto bound = statement->bind(1, name); !bound) {
        return std::unexpected(std::move(bound.error()));
    }
    // The step answers true when a row exists and false when there is none, so its result is the
    // answer.
    return statement->step();
}

}  // namespace

DbResult<bool> has_snoozed_until_column(Connection& connection) {
    auto statement = connection.prepare("PRAGMA table_info(work_threads)");
    if (!statement) {
        return std::unexpected(std::move(statement.error()));
    }
    bool found = false;
    auto walked = for_each_row(*statement, [&](const Statement& row) {
        auto name = row.column_text(1);
        // Column 1 of table_info holds the name. A name that cannot be read as text counts as no
        // match, not as an error.
        found = name && text::to_ascii_lower(*name) == "snoozed_until";
        return found ? NextRow::stop : NextRow::read;
    });
    if (!walked) {
        return std::unexpected(std::move(walked.error()));
    }
    return found;
}

DbResult<bool> schema_usable(Connection& connection) {
    for (std::string_view table : created_tables()) {
        auto exists = table_exists(connection, table);
        // One return serves two cases: a failed read passes its error on, and a missing table
        // passes on false.
        if (!exists || !*exists) {
            return exists;
        }
    }
    return has_snoozed_until_column(connection);
}

bool lacks_every_table(Connection& connection) {
    auto statement = connection.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' LIMIT 1");
    if (!statement) {
        // A statement that cannot be prepared answers false, so a database that cannot be read is
        // not taken for a new one.
        return false;
    }
    auto row = statement->step();
    // True only when the step worked and found no row.
    return row && !*row;
}

}  // namespace torlu::store
