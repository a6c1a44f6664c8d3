#pragma once

#include <sqlite3.h>

#include <chrono>
#include <string>

#include "context/change_waits.h"

namespace torlu::store {

// How `db` waits for another process's lock on the database: up to `patience` for each
// statement, as SQLite's busy timeout does. On the thread that makes the application's change in
// its turn (`waits` knows it), a nonzero patience is instead what is left of that change's one
// wait for the database: every statement, the open's and the set-up's included, draws on it, and
// changes queued behind one that waited share what it spent. Quitting ends such a wait at once.
void wait_for_locks(sqlite3* db, ChangeWaits* waits, std::chrono::milliseconds patience);

// `patience`, or less on the thread of the change in its turn: what is left of its database wait.
std::chrono::milliseconds lock_patience(const ChangeWaits* waits,
                                        std::chrono::milliseconds patience);

// The text of the last error on `db`: SQLite's, or kNotMadeAtQuit where the change in its turn
// gave up its wait for the database because the application quits.
std::string last_error_text(sqlite3* db, const ChangeWaits* waits);

}  // namespace torlu::store
