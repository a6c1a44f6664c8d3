#pragma once

#include <sqlite3.h>

#include <chrono>

#include "store/sqlite.h"

namespace torlu::store {

// Moves every page of the write-ahead log into the database file and empties the log, waiting
// for readers and writers of other connections as the connection's busy handler does. Whether
// the log is empty now (or the database keeps no log): a reader that outlasted the wait keeps
// the pages where they are. SQLite applies whatever the log holds to the file beside it, so
// pages left there would be read into any other file put in its place.
bool empty_write_ahead_log(sqlite3* db);

// `empty_write_ahead_log` waiting for no one: while another connection reads or writes, the pages
// stay for a later checkpoint. The connection then waits for locks up to `patience` again.
bool empty_write_ahead_log_at_once(Connection& connection, std::chrono::milliseconds patience);

// Notes whether the connection commits pages into the write-ahead log while the watch lives;
// the automatic checkpoint, whose place it takes meanwhile, is set again at its end.
class LogCommitWatch {
  public:
    explicit LogCommitWatch(sqlite3* db);
    LogCommitWatch(const LogCommitWatch&) = delete;
    LogCommitWatch& operator=(const LogCommitWatch&) = delete;
    ~LogCommitWatch();

    bool committed() const { return committed_; }

  private:
    sqlite3* db_;
    int auto_checkpoint_pages_;
    bool committed_ = false;
};

}  // namespace torlu::store
