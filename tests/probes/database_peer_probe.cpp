// Uses a database from a process of its own, as a reader of the file or the collector may:
//   torlu-database-peer-probe DATABASE FD read MILLISECONDS
//     opens a read transaction, writes one byte to the open file descriptor FD, keeps reading
//     that long, then ends it;
//   torlu-database-peer-probe DATABASE FD write MILLISECONDS
//     writes a row into a table of its own, one transaction at a time, for that long, writing one
//     byte to FD after the first;
//   torlu-database-peer-probe DATABASE FD poll MILLISECONDS
//     writes one byte to FD, waits for the file to be made, then reads it over and over in short
//     read transactions for that long.
// Exits 1 when the database cannot be used.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

bool run(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool read_for(sqlite3* db, int ready_fd, std::chrono::milliseconds hold) {
    if (!run(db, "BEGIN; SELECT count(*) FROM sqlite_master;")) {
        return false;
    }
    (void)::write(ready_fd, "x", 1);
    std::this_thread::sleep_for(hold);
    return run(db, "COMMIT");
}

bool write_for(sqlite3* db, int ready_fd, std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    bool first = true;
    while (first || std::chrono::steady_clock::now() < end) {
        if (!run(db,
                 "CREATE TABLE IF NOT EXISTS peer_writes (at INTEGER); "
                 "INSERT INTO peer_writes VALUES (unixepoch());")) {
            return false;
        }
        if (first) {
            (void)::write(ready_fd, "x", 1);
            first = false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool poll_for(const char* path, int ready_fd, std::chrono::milliseconds duration) {
    (void)::write(ready_fd, "x", 1);
    const auto end = std::chrono::steady_clock::now() + duration;
    sqlite3* db = nullptr;
    while (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
    }
    sqlite3_busy_timeout(db, 5000);
    bool read = true;
    while (read && std::chrono::steady_clock::now() < end) {
        read = run(db, "BEGIN; SELECT count(*) FROM sqlite_master;");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        read = run(db, "COMMIT") && read;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    sqlite3_close(db);
    return read;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        return 2;
    }
    const int ready_fd = std::stoi(argv[2]);
    const std::string mode = argv[3];
    const std::chrono::milliseconds time(std::stoi(argv[4]));
    if (mode == "poll") {
        return poll_for(argv[1], ready_fd, time) ? 0 : 1;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        return 1;
    }
    sqlite3_busy_timeout(db, 5000);
    const bool done = mode == "read" ? read_for(db, ready_fd, time) : write_for(db, ready_fd, time);
    sqlite3_close(db);
    return done ? 0 : 1;
}
