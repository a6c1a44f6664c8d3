#pragma once

#include <sqlite3.h>

#include <chrono>
#include <string>

#include "context/change_waits.h"

namespace torlu::store {

// How one connection waits for another process's lock on the database: the application's change
// waits it follows, and how long it may wait for each statement outside a change's turn.
struct LockWait {
    ChangeWaits* waits = nullptr;
    std::chrono::milliseconds patience{0};
};

// Sets how `db` waits for another process's lock on the database. Without change waits to follow
// (a tool, the headless runner), up to `wait.patience` for each statement: SQLite's own busy
// timeout. With them, the same outside a change's turn, and on the thread that makes the
// application's change in its turn what is left of that change's one wait for the database
// instead: every statement, the open's and the set-up's included, draws on it, and changes queued
// behind one that waited share what it spent. Then quitting ends any wait at once, read or change,
// so that quit never waits on another process's hold. `wait` is read whenever a statement waits:
// it must stay where it is until `db` waits otherwise (a later call, `stop_waiting_for_locks`).
void wait_for_locks(sqlite3* db, LockWait& wait);

// `db` no longer waits for locks, nor reads what a `wait_for_locks` gave it.
void stop_waiting_for_locks(sqlite3* db);

// `patience`, or less: nothing once the application quits, and on the thread of the change in
// its turn what is left of its database wait.
std::chrono::milliseconds lock_patience(const ChangeWaits* waits,
                                        std::chrono::milliseconds patience);

// The text of the last error on `db`: SQLite's, or kNotMadeAtQuit where the change in its turn
// gave up its wait for the database because the application quits.
std::string last_error_text(sqlite3* db, const ChangeWaits* waits);

}  // namespace torlu::store
