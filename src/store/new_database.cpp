#include "store/new_database.h"

#include "platform/file_place.h"
#include "platform/file_replace.h"
#include "platform/private_folder.h"
#include "store/sqlite_file_name.h"

namespace torlu::store {
namespace {

namespace fs = std::filesystem;

// The one connection the file has under its temporary name keeps its lock from its first read to
// its close, and the log's index in its own memory: no -shm is made.
constexpr const char* kBuildPragmas =
    "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;";

fs::path beside(const fs::path& file, const char* suffix) {
    fs::path named = file;
    named += suffix;
    return named;
}

// The log's pages moved into the file and the log made empty; the close then deletes it.
DbResult<void> move_log_into_file(Connection& connection) {
    auto statement = connection.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    auto row = statement->step();
    if (!row) {
        return std::unexpected(row.error());
    }
    if (!*row || statement->column_int64(0).value_or(1) != 0 ||
        statement->column_int64(1).value_or(1) > 0) {
        return std::unexpected(std::string(sqlite3_errstr(SQLITE_BUSY)));
    }
    return {};
}

DbResult<void> build(const fs::path& file,
                     const std::function<DbResult<void>(Connection&)>& set_up) {
    sqlite3* handle = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    const int code = sqlite3_open_v2(sqlite_file_name(file).c_str(), &handle, flags, nullptr);
    Connection connection(handle);
    if (code != SQLITE_OK) {
        return std::unexpected(std::string(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code)));
    }
    if (auto mode = connection.execute_batch(kBuildPragmas); !mode) {
        return mode;
    }
    if (auto made = set_up(connection); !made) {
        return made;
    }
    return move_log_into_file(connection);
}

// Whatever of the file and of SQLite's files beside it is still under the temporary name.
void remove_leftovers(const fs::path& temporary) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::error_code ignored;
        fs::remove(beside(temporary, suffix), ignored);
    }
}

// A log or rollback journal left beside a database file deleted without it (its -shm SQLite
// rebuilds once no connection holds it). SQLite deletes them itself when it finds a new, empty
// database beside them, as the file used to be before its set-up; a database made whole would
// have their pages read into it instead. Right before the new file takes the name, and only while
// no file stands there: a file another program made meanwhile keeps its own.
void remove_log_of_missing_file(const fs::path& file) {
    std::error_code error;
    if (fs::symlink_status(file, error).type() != fs::file_type::not_found) {
        return;
    }
    for (const char* suffix : {"-wal", "-journal"}) {
        fs::remove(beside(file, suffix), error);
    }
}

bool log_is_gone(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(beside(file, "-wal"), error);
    return error ? !fs::exists(beside(file, "-wal"), error) : size == 0;
}

}  // namespace

std::optional<platform::FileStamp> make_missing_database(
    const fs::path& path, const std::function<DbResult<void>(Connection&)>& set_up) {
    const auto destination = platform::write_destination(path);
    if (!destination) {
        return std::nullopt;
    }
    const fs::path folder = destination->parent_path();
    if (!folder.empty()) {
        (void)platform::create_private_folders(folder);
    }
    const auto temporary = platform::create_private_temporary_file(folder);
    if (!temporary) {
        return std::nullopt;
    }
    std::optional<platform::FileStamp> made;
    if (build(*temporary, set_up) && log_is_gone(*temporary)) {
        const auto stamp = platform::file_stamp(*temporary);
        remove_log_of_missing_file(*destination);
        const auto placed = platform::place_file_if_absent(*temporary, *destination);
        if (stamp && placed && *placed == platform::Placement::placed) {
            made = stamp;
        }
    }
    remove_leftovers(*temporary);
    return made;
}

}  // namespace torlu::store
