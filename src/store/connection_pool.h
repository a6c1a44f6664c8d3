#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_stamp.h"

namespace torlu::store {

// Connections that finished an operation, kept for the next one on the same file. A kept
// connection keeps its parsed schema and its page cache; SQLite checks at the start of every read
// whether another process has written through the log since, and drops the cached pages if it
// has. Bytes written into the file itself (a copy put back in place) it does not see: a
// connection whose file changed since its last operation began is not taken again. Shared by the
// threads of one process; each connection serves one thread at a time.
class ConnectionPool {
  public:
    explicit ConnectionPool(std::size_t capacity) : capacity_(capacity) {}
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
    // writer, then keeps it from being taken.
    void give_back(sqlite3* db, std::string file_name,
                   const std::optional<platform::FileStamp>& file_read, bool met_missing_table);

  private:
    struct Kept {
        sqlite3* db;
        std::string file_name;
        platform::FileStamp stamp;  // the file as it was before the connection's last work read it
    };

    const std::size_t capacity_;
    std::mutex mutex_;
    std::vector<Kept> kept_;
};

}  // namespace torlu::store
