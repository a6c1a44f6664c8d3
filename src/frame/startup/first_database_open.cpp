#include "frame/startup/first_database_open.h"

#include "platform/path_text.h"
#include "store/file_check.h"
#include "store/schema_check.h"

namespace torlu {
namespace {

// A database without the tables the commands read would leave every page empty and every
// command failing: as much a problem as one that does not open. A check that could not read the
// tables (memory ran short) answers its own error.
store::DbResult<void> check_tables(store::Connection& connection) {
    const auto usable = store::schema_usable(connection);
    if (!usable) {
        return std::unexpected(usable.error());
    }
    if (!*usable) {
        return std::unexpected(std::string(store::kMissingTablesText));
    }
    return {};
}

// SQLite names the file only when it cannot open it at all; a file it opens but cannot read
// ("file is not a database") or write gets the path here, so the hint always says which.
std::expected<void, std::string> with_path(store::Database& database, store::DbResult<void> read) {
    if (read) {
        return {};
    }
    const std::string suffix = ": " + platform::path_to_utf8(database.database_path());
    std::string error = std::move(read.error());
    if (!error.ends_with(suffix)) {
        error += suffix;
    }
    return std::unexpected(std::move(error));
}

}  // namespace

std::expected<void, std::string> open_database_once(store::Database& database) {
    // The open itself refuses a database whose tables its set-up could not make.
    auto connection = database.open();
    return with_path(database, connection ? store::check_database_file(*connection)
                                          : std::unexpected(connection.error()));
}

std::expected<void, std::string> look_at_database(store::Database& database) {
    auto connection = database.open_existing();
    store::DbResult<void> read =
        connection ? store::check_database_file(*connection) : std::unexpected(connection.error());
    if (read) {
        read = check_tables(*connection);
    }
    return with_path(database, std::move(read));
}

}  // namespace torlu
