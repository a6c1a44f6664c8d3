#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "context/change_waits.h"
#include "platform/file_stamp.h"
#include "store/busy_wait.h"

namespace torlu::store {

inline constexpr const char* kNoRowsText = "Query returned no rows";

template <typename T>
using DbResult = std::expected<T, std::string>;

// One prepared statement, finalized on destruction. Column readers check the storage class
// first: the C API would quietly turn NULL into 0 and numbers into text.
class Statement {
  public:
    Statement(sqlite3* db, sqlite3_stmt* statement, const ChangeWaits* waits = nullptr)
        : db_(db), statement_(statement), waits_(waits) {}
    Statement(Statement&& other) noexcept
        : db_(other.db_),
          statement_(std::exchange(other.statement_, nullptr)),
          waits_(other.waits_) {}
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1, as in the SQL text (?1, ?2, ...).
    DbResult<void> bind(int index, std::int64_t value);
    DbResult<void> bind(int index, double value);
    DbResult<void> bind(int index, std::string_view text);
    DbResult<void> bind_null(int index);
    int parameter_count() const;

    // true when a row is ready, false when the statement is done.
    DbResult<bool> step();
    // Runs to completion; the number of rows changed.
    DbResult<int> run();
    DbResult<void> reset();

    int column_count() const;
    int column_type(int index) const;
    bool is_null(int index) const { return column_type(index) == SQLITE_NULL; }
    DbResult<std::int64_t> column_int64(int index) const;
    // Integer values are taken as their float value.
    DbResult<double> column_double(int index) const;
    DbResult<std::string> column_text(int index) const;
    DbResult<std::optional<std::string>> column_optional_text(int index) const;

    sqlite3_stmt* handle() const { return statement_; }

  private:
    std::string column_type_error(int index) const;

    sqlite3* db_;
    sqlite3_stmt* statement_;
    const ChangeWaits* waits_;  // for the text of a wait given up at quit
};

// What a row handler of `for_each_row` tells the walk: go on to the next row, or end here.
enum class NextRow { read, stop };

// Steps `statement` to its end and hands each row to `on_row`, which may return `NextRow` to end
// the walk early. A failed step ends the walk and is handed back: whether the rows read before
// it stand (stop) or the whole answer fails is the caller's to say, in one line.
template <typename OnRow>
DbResult<void> for_each_row(Statement& statement, OnRow&& on_row) {
    while (true) {
        auto row = statement.step();
        if (!row) {
            return std::unexpected(std::move(row.error()));
        }
        if (!*row) {
            return {};
        }
        if constexpr (std::is_same_v<std::invoke_result_t<OnRow&, Statement&>, NextRow>) {
            if (on_row(statement) == NextRow::stop) {
                return {};
            }
        } else {
            on_row(statement);
        }
    }
}

// Steps `statement` to its first row and answers what `read` makes of it (a `DbResult` of the
// value), or nothing where the statement has no row.
template <typename Read>
auto read_first_row(Statement& statement, Read&& read)
    -> DbResult<std::optional<typename std::invoke_result_t<Read&, Statement&>::value_type>> {
    auto row = statement.step();
    if (!row) {
        return std::unexpected(std::move(row.error()));
    }
    if (!*row) {
        return std::nullopt;
    }
    auto value = read(statement);
    if (!value) {
        return std::unexpected(std::move(value.error()));
    }
    return std::move(*value);
}

class ConnectionPool;

// One connection, closed on destruction, or handed back to the pool it came from for the next
// operation. Never used by two threads or operations at once.
class Connection {
  public:
    explicit Connection(sqlite3* db) : db_(db) {}
    Connection(sqlite3* db, std::shared_ptr<ConnectionPool> pool, std::string file_name)
        : db_(db), pool_(std::move(pool)), file_name_(std::move(file_name)) {}
    Connection(Connection&& other) noexcept
        : db_(std::exchange(other.db_, nullptr)),
          pool_(std::move(other.pool_)),
          file_name_(std::move(other.file_name_)),
          file_read_(other.file_read_),
          met_missing_table_(other.met_missing_table_),
          waits_(other.waits_),
          lock_wait_(std::move(other.lock_wait_)) {}
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    DbResult<void> execute_batch(std::string_view sql);
    DbResult<Statement> prepare(std::string_view sql);
    int changes() const;
    std::string last_error() const;
    sqlite3* handle() const { return db_; }

    // The file as it stood before this connection's operation read it (none when it could not be
    // examined). A connection from a pool goes back to it only with this set, and is taken again
    // only while the file is still so.
    void note_file_read(const std::optional<platform::FileStamp>& stamp) { file_read_ = stamp; }

    // The application's changes' waits (see busy_wait.h), which the connection's waits for
    // another process's lock then follow: on the thread of the change in its turn, and at quit on
    // every thread. Takes effect at the next `wait_for_locks`.
    void follow_change_waits(ChangeWaits* waits) { waits_ = waits; }
    // Waits up to `patience` for another process's lock in each statement, or what is left of the
    // change's one database wait, and no longer once the application quits (busy_wait.h
    // `wait_for_locks`).
    void wait_for_locks(std::chrono::milliseconds patience);
    // `patience`, or what is left of the change's database wait when that is less; nothing once
    // the application quits.
    std::chrono::milliseconds lock_patience(std::chrono::milliseconds patience) const;
    // Counts a pause taken outside SQLite's own waits (a retry of a refused statement) against the
    // change's database wait.
    void note_lock_wait(std::chrono::nanoseconds spent);

  private:
    void release();
    void note_failure(std::string_view error);

    sqlite3* db_;
    std::shared_ptr<ConnectionPool> pool_;
    std::string file_name_;
    std::optional<platform::FileStamp> file_read_;
    // Some statement named a table the database lacks: the connection may hold the schema of a
    // file since replaced in place, so it is not kept for another operation.
    bool met_missing_table_ = false;
    ChangeWaits* waits_ = nullptr;
    // What the busy handler reads while a statement waits for a lock: on the heap, so that it
    // stays where SQLite was told it is when the connection moves.
    std::unique_ptr<LockWait> lock_wait_;
};

// Name of a storage class as the error texts spell it.
std::string_view storage_class_name(int type);

}  // namespace torlu::store
