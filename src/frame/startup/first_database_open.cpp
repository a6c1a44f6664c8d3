#include "frame/startup/first_database_open.h"

#include "platform/path_text.h"
#include "store/file_check.h"
#include "store/schema_check.h"

namespace torlu {
namespace {

std::expected<void, std::string> read_header(store::Database& database,
                                             store::DbResult<store::Connection> connection) {
    store::DbResult<void> read =
        connection ? store::check_database_file(*connection) : std::unexpected(connection.error());
    // A database without the tables the commands read would leave every page empty and every
    // command failing: as much a problem as one that does not open.
    if (read && !store::schema_usable(*connection)) {
        read = std::unexpected(std::string(store::kMissingTablesText));
    }
    if (read) {
        return {};
    }
    // SQLite names the file only when it cannot open it at all; a file it opens but cannot read
    // ("file is not a database") or write gets the path here, so the hint always says which.
    const std::string suffix = ": " + platform::path_to_utf8(database.database_path());
    std::string error = std::move(read.error());
    if (!error.ends_with(suffix)) {
        error += suffix;
    }
    return std::unexpected(std::move(error));
}

}  // namespace

std::expected<void, std::string> open_database_once(store::Database& database) {
    return read_header(database, database.open());
}

std::expected<void, std::string> look_at_database(store::Database& database) {
    return read_header(database, database.open_existing());
}

}  // namespace torlu
