// Holds a database's write lock from a process of its own, as the collector may:
//   torlu-write-lock-probe DATABASE FD MILLISECONDS [exclusive]
// takes the lock (BEGIN IMMEDIATE), writes one byte to the open file descriptor FD, holds the
// lock that long, then lets go. Exits 1 when the lock cannot be had. With "exclusive" it holds
// the database in exclusive locking mode instead, where no other connection can even read it.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    const bool exclusive = argc == 5 && std::string(argv[4]) == "exclusive";
    if (argc != 4 && !exclusive) {
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        return 1;
    }
    sqlite3_busy_timeout(db, 5000);
    const char* take = exclusive ? "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                                   "SELECT count(*) FROM sqlite_master"
                                 : "BEGIN IMMEDIATE";
    if (sqlite3_exec(db, take, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return 1;
    }
    (void)::write(std::stoi(argv[2]), "x", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argv[3])));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}
