#include "store/connection_pool.h"

#include <utility>

namespace torlu::store {
namespace {

// Whether the file the connection opened was deleted or another took its name since. A file
// system that cannot tell (the Windows form keeps an open file from being moved) says no.
bool file_has_moved(sqlite3* db) {
    int moved = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) {
        return false;
    }
    return moved != 0;
}

bool ended_cleanly(sqlite3* db) {
    return sqlite3_get_autocommit(db) != 0 && sqlite3_next_stmt(db, nullptr) == nullptr;
}

}  // namespace

ConnectionPool::~ConnectionPool() {
    for (const Kept& kept : kept_) {
        sqlite3_close_v2(kept.db);
    }
}

sqlite3* ConnectionPool::take(const std::string& file_name) {
    std::vector<sqlite3*> stale;
    sqlite3* found = nullptr;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        while (!kept_.empty() && found == nullptr) {
            Kept kept = std::move(kept_.back());
            kept_.pop_back();
            if (kept.file_name == file_name && !file_has_moved(kept.db)) {
                found = kept.db;
            } else {
                stale.push_back(kept.db);
            }
        }
    }
    for (sqlite3* db : stale) {
        sqlite3_close_v2(db);
    }
    return found;
}

void ConnectionPool::give_back(sqlite3* db, std::string file_name) {
    if (db == nullptr) {
        return;
    }
    if (ended_cleanly(db)) {
        std::lock_guard<std::mutex> hold(mutex_);
        if (kept_.size() < capacity_) {
            kept_.push_back({db, std::move(file_name)});
            return;
        }
    }
    sqlite3_close_v2(db);
}

}  // namespace torlu::store
