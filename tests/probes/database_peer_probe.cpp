// Uses a database from a process of its own, as a reader of the file or the collector may:
//   torlu-database-peer-probe DATABASE FD read MILLISECONDS
//     opens a read transaction, writes one byte to the open file descriptor FD, keeps reading
//     that long, then ends it;
//   torlu-database-peer-probe DATABASE FD write MILLISECONDS
//     writes a row into a table of its own, one transaction at a time, for that long, writing one
//     byte to FD after the first;
//   torlu-database-peer-probe DATABASE FD poll MILLISECONDS
//     writes one byte to FD, waits for the file to be made, then reads it over and over in short
//     read transactions for that long;
//   torlu-database-peer-probe DATABASE FD read-once-made MILLISECONDS
//     writes one byte to FD, waits for the file to be made, then opens a read transaction on it
//     at once and keeps reading that long;
//   torlu-database-peer-probe DATABASE FD check 0
//     writes one byte to FD, then reads the whole file: fails unless SQLite finds it whole;
//   torlu-database-peer-probe DATABASE FD checkpoint 0
//     writes one byte to FD, then moves the log into the file as the sqlite3 shell does: fails
//     unless it answers 0|0|0.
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

// Opens the file once it is there; null when it is not made within `duration`.
sqlite3* open_once_made(const char* path, std::chrono::steady_clock::time_point end) {
    sqlite3* db = nullptr;
    while (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
        if (std::chrono::steady_clock::now() >= end) {
            return nullptr;
        }
    }
    sqlite3_busy_timeout(db, 5000);
    return db;
}

bool poll_for(const char* path, int ready_fd, std::chrono::milliseconds duration) {
    (void)::write(ready_fd, "x", 1);
    const auto end = std::chrono::steady_clock::now() + duration;
    sqlite3* db = open_once_made(path, end);
    if (db == nullptr) {
        return false;
    }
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

bool read_once_made(const char* path, int ready_fd, std::chrono::milliseconds hold) {
    // However slowly a busy machine makes the file; one never made fails the probe.
    constexpr std::chrono::seconds kFileMadeWithin(20);
    (void)::write(ready_fd, "x", 1);
    sqlite3* db = open_once_made(path, std::chrono::steady_clock::now() + kFileMadeWithin);
    if (db == nullptr) {
        return false;
    }
    const bool read = run(db, "BEGIN; SELECT count(*) FROM sqlite_master;");
    std::this_thread::sleep_for(hold);
    const bool ended = run(db, "COMMIT");
    sqlite3_close(db);
    return read && ended;
}

// The one row of `sql`, its columns joined with '|' as the sqlite3 shell prints them.
std::string row_of(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    std::string row = "<failed>";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        row.clear();
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            const auto* text = sqlite3_column_text(statement, column);
            row += (column > 0 ? "|" : "") +
                   std::string(text ? reinterpret_cast<const char*>(text) : "");
        }
    }
    sqlite3_finalize(statement);
    return row;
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
    if (mode == "read-once-made") {
        return read_once_made(argv[1], ready_fd, time) ? 0 : 1;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        return 1;
    }
    sqlite3_busy_timeout(db, 5000);
    bool done = false;
    if (mode == "check" || mode == "checkpoint") {
        (void)::write(ready_fd, "x", 1);
        done = mode == "check" ? row_of(db, "PRAGMA integrity_check") == "ok"
                               : row_of(db, "PRAGMA wal_checkpoint(TRUNCATE)") == "0|0|0";
    } else {
        done = mode == "read" ? read_for(db, ready_fd, time) : write_for(db, ready_fd, time);
    }
    sqlite3_close(db);
    return done ? 0 : 1;
}
