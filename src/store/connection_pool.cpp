#include "store/connection_pool.h"

#include <utility>

namespace torlu::store {
namespace {

bool ended_cleanly(sqlite3* db) {
    return sqlite3_get_autocommit(db) != 0 && sqlite3_next_stmt(db, nullptr) == nullptr;
}

}  // namespace

ConnectionPool::~ConnectionPool() {
    for (const Kept& kept : kept_) {
        sqlite3_close_v2(kept.db);
    }
}

sqlite3* ConnectionPool::take(const std::string& file_name,
                              const std::optional<platform::FileStamp>& now) {
    std::vector<sqlite3*> stale;
    sqlite3* found = nullptr;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        while (!kept_.empty() && found == nullptr) {
            Kept kept = std::move(kept_.back());
            kept_.pop_back();
            // A file deleted, renamed over or written over since stands at the path with
            // another stamp.
            if (kept.file_name == file_name && now == kept.stamp) {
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

void ConnectionPool::give_back(sqlite3* db, std::string file_name,
                               const std::optional<platform::FileStamp>& file_read,
                               bool met_missing_table) {
    if (db == nullptr) {
        return;
    }
    // A connection whose file could not be examined could not be told unchanged when taken.
    if (ended_cleanly(db) && !met_missing_table && file_read) {
        std::lock_guard<std::mutex> hold(mutex_);
        if (kept_.size() < capacity_) {
            kept_.push_back({db, std::move(file_name), *file_read});
            return;
        }
    }
    sqlite3_close_v2(db);
}

}  // namespace torlu::store
