#include "store/connection_pool.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace torlu::store {
namespace {

bool ended_cleanly(sqlite3* db) {
    return sqlite3_get_autocommit(db) != 0 && sqlite3_next_stmt(db, nullptr) == nullptr;
}

struct FileNow {
    std::string file_name;
    std::optional<platform::FileStamp> stamp;
};

}  // namespace

ConnectionPool::ConnectionPool(std::size_t capacity, std::chrono::milliseconds idle_limit)
    : capacity_(capacity),
      idle_limit_(idle_limit),
      caretaker_([this](std::stop_token stop) { look_after(stop); }) {}

ConnectionPool::~ConnectionPool() {
    caretaker_.request_stop();
    caretaker_.join();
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
            kept_.push_back({db, std::move(file_name), *file_read, Clock::now()});
            kept_some_.notify_one();
            return;
        }
    }
    sqlite3_close_v2(db);
}

void ConnectionPool::look_after(std::stop_token stop) {
    std::unique_lock<std::mutex> hold(mutex_);
    while (!stop.stop_requested()) {
        if (kept_.empty()) {
            kept_some_.wait(hold, stop, [this] { return !kept_.empty(); });
            continue;
        }
        kept_some_.wait_for(hold, stop, kKeptFileLookInterval, [] { return false; });
        if (stop.stop_requested()) {
            break;
        }
        std::vector<FileNow> files;
        for (const Kept& kept : kept_) {
            if (std::none_of(files.begin(), files.end(), [&](const FileNow& file) {
                    return file.file_name == kept.file_name;
                })) {
                files.push_back({kept.file_name, std::nullopt});
            }
        }
        // Looking at a file may take a while on a network share: takes and hand-backs go on
        // meanwhile.
        hold.unlock();
        for (FileNow& file : files) {
            file.stamp = platform::file_stamp(std::filesystem::path(file.file_name));
        }
        hold.lock();
        std::vector<sqlite3*> stale;
        const auto now = Clock::now();
        std::erase_if(kept_, [&](const Kept& kept) {
            const auto file = std::find_if(files.begin(), files.end(), [&](const FileNow& looked) {
                return looked.file_name == kept.file_name;
            });
            // One given back for another name since the look waits for the next.
            const bool changed = file != files.end() && file->stamp != kept.stamp;
            if (changed || now - kept.kept_since >= idle_limit_) {
                stale.push_back(kept.db);
                return true;
            }
            return false;
        });
        if (stale.empty()) {
            continue;
        }
        hold.unlock();
        for (sqlite3* db : stale) {
            sqlite3_close_v2(db);
        }
        hold.lock();
    }
}

}  // namespace torlu::store
