// Holds a database's write lock from a process of its own, as the collector may:
//   torlu-write-lock-probe DATABASE FD MILLISECONDS [exclusive]
// takes the lock (BEGIN IMMEDIATE), writes one byte to the open file descriptor FD, holds the
// lock that long, then lets go. With "exclusive" the database is opened in exclusive locking mode
// and the lock keeps readers out as well. Exits 1 when the lock cannot be had.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        return 2;
    }
    const bool exclusive = argc == 5 && std::string(argv[4]) == "exclusive";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        return 1;
    }
    sqlite3_busy_timeout(db, 5000);
    const char* begin =
        exclusive
            ? "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM sqlite_master"
            : "BEGIN IMMEDIATE";
    if (sqlite3_exec(db, begin, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return 1;
    }
    (void)::write(std::stoi(argv[2]), "x", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argv[3])));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}
