#include "store/connection_pool.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace torlu::store {
namespace {

bool ended_cleanly(sqlite3* db) {
    return sqlite3_get_autocommit(db) != 0 && sqlite3_next_stmt(db, nullptr) == nullptr;
}

}  // namespace

ConnectionPool::ConnectionPool(std::size_t capacity, std::chrono::milliseconds idle_limit)
    : capacity_(capacity), idle_limit_(idle_limit) {
    try {
        caretaker_ = std::jthread([this](std::stop_token stop) { look_after(stop); });
    } catch (const std::system_error&) {
        // No thread to close them in time (the system gave none): nothing is kept.
    }
}

ConnectionPool::~ConnectionPool() {
    if (caretaker_.joinable()) {
        caretaker_.request_stop();
        caretaker_.join();
    }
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
    if (ended_cleanly(db) && !met_missing_table && file_read && caretaker_.joinable()) {
        std::unique_lock<std::mutex> hold(mutex_);
        if (kept_.size() < capacity_) {
            kept_.push_back({db, std::move(file_name), *file_read, Clock::now()});
            // Woken only from its wait for a first connection: not once per operation.
            const bool wake = caretaker_waits_;
            hold.unlock();
            if (wake) {
                kept_some_.notify_one();
            }
            return;
        }
    }
    sqlite3_close_v2(db);
}

void ConnectionPool::look_after(std::stop_token stop) {
    std::unique_lock<std::mutex> hold(mutex_);
    while (!stop.stop_requested()) {
        if (kept_.empty()) {
            caretaker_waits_ = true;
            kept_some_.wait(hold, stop, [this] { return !kept_.empty(); });
            caretaker_waits_ = false;
            continue;
        }
        kept_some_.wait_for(hold, stop, kKeptFileLookInterval, [] { return false; });
        if (stop.stop_requested()) {
            break;
        }
        std::vector<KeptFile> files = kept_files();
        // Looking at a file may take a while on a network share: takes and hand-backs go on
        // meanwhile.
        hold.unlock();
        for (KeptFile& file : files) {
            file.stamp = platform::file_stamp(std::filesystem::path(file.file_name));
        }
        hold.lock();
        const std::vector<sqlite3*> stale = take_out_stale(files, Clock::now());
        hold.unlock();
        for (sqlite3* db : stale) {
            sqlite3_close_v2(db);
        }
        hold.lock();
    }
}

std::vector<ConnectionPool::KeptFile> ConnectionPool::kept_files() const {
    std::vector<KeptFile> files;
    for (const Kept& kept : kept_) {
        if (std::none_of(files.begin(), files.end(),
                         [&](const KeptFile& file) { return file.file_name == kept.file_name; })) {
            files.push_back({kept.file_name, std::nullopt});
        }
    }
    return files;
}

std::vector<sqlite3*> ConnectionPool::take_out_stale(const std::vector<KeptFile>& files,
                                                     Clock::time_point now) {
    std::vector<sqlite3*> stale;
    std::erase_if(kept_, [&](const Kept& kept) {
        const auto file = std::find_if(files.begin(), files.end(), [&](const KeptFile& looked) {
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
    return stale;
}

}  // namespace torlu::store
