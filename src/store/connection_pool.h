#pragma once

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_stamp.h"

namespace torlu::store {

// How long a kept connection waits for its next operation before it is closed.
inline constexpr std::chrono::milliseconds kKeptConnectionIdleLimit{2000};
// How often the file behind kept connections is looked at while the pool keeps any.
inline constexpr std::chrono::milliseconds kKeptFileLookInterval{200};

// Connections that finished an operation, kept for the next one on the same file. A kept
// connection keeps its parsed schema and its page cache; SQLite checks at the start of every read
// whether another process has written through the log since, and drops the cached pages if it
// has. Bytes written into the file itself (a copy put back in place) it does not see: a
// connection whose file changed since its last operation began is not taken again.
//
// Nor is it kept for long. While any connection of the process has the database open, SQLite
// keeps the log's shared index (the `-shm` file) as it is, with the old file's size in it, and
// every other program that opens a copy put back in its place reads the copy through that index:
// "database disk image is malformed", for as long as that program keeps its own connection. So a
// kept connection is closed as soon as the file at its name is another or has changed, and once
// it has waited `idle_limit` for an operation: looked after by a thread of the pool's own, so
// that it happens while no command runs too.
//
// Shared by the threads of one process; each connection serves one thread at a time.
class ConnectionPool {
  public:
    explicit ConnectionPool(std::size_t capacity,
                            std::chrono::milliseconds idle_limit = kKeptConnectionIdleLimit);
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // A kept connection opened on `file_name` whose file is still there under that name and
    // unchanged since its last operation began (`now` is the file's stamp), or null.
    // Connections to any other name (the configured path changed) or file are closed on the way.
    sqlite3* take(const std::string& file_name, const std::optional<platform::FileStamp>& now);
    // Keeps `db` when it ended its work cleanly (no transaction open, no statement alive, no
    // table found missing), its file was examined before the work read it (`file_read`) and there
    // is room; closes it otherwise. A file changed while the work ran, by it or by another
    // writer, then keeps it from being taken and has it closed.
    void give_back(sqlite3* db, std::string file_name,
                   const std::optional<platform::FileStamp>& file_read, bool met_missing_table);

  private:
    using Clock = std::chrono::steady_clock;

    struct Kept {
        sqlite3* db;
        std::string file_name;
        platform::FileStamp stamp;  // the file as it was before the connection's last work read it
        Clock::time_point kept_since;
    };

    // A file kept connections are opened on, and its stamp when looked at.
    struct KeptFile {
        std::string file_name;
        std::optional<platform::FileStamp> stamp;
    };

    // Closes, until stopped, what waited too long or whose file changed.
    void look_after(std::stop_token stop);
    // Each file the kept connections are opened on, once; under mutex_.
    std::vector<KeptFile> kept_files() const;
    // Takes out what waited too long by `now`, or whose file is not as when it was looked at
    // (`files`); under mutex_.
    std::vector<sqlite3*> take_out_stale(const std::vector<KeptFile>& files, Clock::time_point now);

    const std::size_t capacity_;
    const std::chrono::milliseconds idle_limit_;
    std::mutex mutex_;
    std::condition_variable_any kept_some_;
    std::vector<Kept> kept_;
    bool caretaker_waits_ = false;  // for a first connection to be kept
    std::jthread caretaker_;        // last: started once the rest is in place
};

}  // namespace torlu::store
