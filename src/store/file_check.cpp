#include "store/file_check.h"

#include <array>
#include <string_view>

namespace torlu::store {
namespace {

constexpr std::string_view kHeaderMagic{"SQLite format 3\0", 16};

// The first bytes of the main file itself, not of the page SQLite would take from the log. A
// file shorter than that (a new, still empty database) passes.
bool header_says_database(sqlite3* db) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr) {
        return true;
    }
    std::array<char, kHeaderMagic.size()> header{};
    const int code = file->pMethods->xRead(file, header.data(), static_cast<int>(header.size()), 0);
    return code != SQLITE_OK || std::string_view(header.data(), header.size()) == kHeaderMagic;
}

}  // namespace

bool file_has_moved(sqlite3* db) {
    int moved = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) {
        return false;
    }
    return moved != 0;
}

// The file's own header comes first: with the log and index of the database it replaced still
// beside it, SQLite's first read may fail for their sake ("disk I/O error" while the app's kept
// connections to the old file use them) when what is wrong is the file.
DbResult<void> check_database_file(Connection& connection) {
    if (!header_says_database(connection.handle())) {
        return std::unexpected(std::string(sqlite3_errstr(SQLITE_NOTADB)));
    }
    auto statement = connection.prepare("PRAGMA schema_version");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    if (auto row = statement->step(); !row) {
        return std::unexpected(row.error());
    }
    return {};
}

}  // namespace torlu::store
