/*
 * Thin wrappers over the SQLite C API that turn result codes into `DbResult` error texts.
 * `Statement` owns one prepared statement and checks the storage class before reading any column.
 * `Connection` owns a database handle. On release it hands that handle back to its pool, together
 * with the file stamp and whether a table was missing; a connection without a pool is closed
 * instead. Failures in `prepare` and `execute_batch` are recorded on the connection. Their texts,
 * like those of a failed step, come from `last_error_text` with the change waits.
 */
#include "store/sqlite.h"

#include "store/busy_wait.h"
#include "store/connection_pool.h"

namespace torlu::store {

// The guard keeps self-assignment from finalizing the very statement it would take. Finalizing a
// null statement does nothing in SQLite, so an emptied `Statement` can be assigned to.
Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        db_ = other.db_;
        statement_ = std::exchange(other.statement_, nullptr);
        waits_ = other.waits_;
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

namespace {
DbResult<void> check_bind(sqlite3* db, int code) {
    if (code != SQLITE_OK) {
        return std::unexpected(std::string(sqlite3_errmsg(db)));
    }
    return {};
}
}  // namespace

DbResult<void> Statement::bind(int index, std::int64_t value) {
    return check_bind(db_, sqlite3_bind_int64(statement_, index, value));
}

DbResult<void> Statement::bind(int index, double value) {
    return check_bind(db_, sqlite3_bind_double(statement_, index, value));
}

DbResult<void> Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the viewed text need not outlive the bind,
    // for instance the local JSON strings in a settings save.
    return check_bind(db_, sqlite3_bind_text64(statement_, index, text.data(), text.size(),
                                               SQLITE_TRANSIENT, SQLITE_UTF8));
}

DbResult<void> Statement::bind_null(int index) {
    return check_bind(db_, sqlite3_bind_null(statement_, index));
}

int Statement::parameter_count() const {
    return sqlite3_bind_parameter_count(statement_);
}

DbResult<bool> Statement::step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    // Any code other than ROW or DONE becomes an error text, busy and constraint failures
    // included.
    return std::unexpected(last_error_text(db_, waits_));
}

// Steps past any rows the statement returns, such as those of a RETURNING clause, until it is
// done, and then reports the changes: an UPDATE that matched one row answers 1.
DbResult<int> Statement::run() {
    while (true) {
        auto row = step();
        if (!row) {
            return std::unexpected(row.error());
        }
        if (!*row) {
            return sqlite3_changes(db_);
        }
    }
}

DbResult<void> Statement::reset() {
    // Both calls' return codes are dropped. Clearing sets every parameter to NULL, so a statement
    // that is run again must be bound again.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    return {};
}

int Statement::column_count() const {
    return sqlite3_column_count(statement_);
}

int Statement::column_type(int index) const {
    return sqlite3_column_type(statement_, index);
}

std::string_view storage_class_name(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "Integer";
        case SQLITE_FLOAT:
            return "Real";
        case SQLITE_TEXT:
            return "Text";
        case SQLITE_BLOB:
            return "Blob";
        default:
            // NULL and any unknown code both fall here.
            return "Null";
    }
}

std::string Statement::column_type_error(int index) const {
    // The column name can be null, and then the text ends with an empty name.
    const char* name = sqlite3_column_name(statement_, index);
    return "Invalid column type " + std::string(storage_class_name(column_type(index))) +
           " at index: " + std::to_string(index) + ", name: " + (name ? name : "");
}

DbResult<std::int64_t> Statement::column_int64(int index) const {
    if (column_type(index) != SQLITE_INTEGER) {
        return std::unexpected(column_type_error(index));
    }
    return sqlite3_column_int64(statement_, index);
}

DbResult<double> Statement::column_double(int index) const {
    const int type = column_type(index);
    if (type == SQLITE_FLOAT) {
        return sqlite3_column_double(statement_, index);
    }
    // An integer is widened: a stored 65 reads as 65.0.
    if (type == SQLITE_INTEGER) {
        return static_cast<double>(sqlite3_column_int64(statement_, index));
    }
    return std::unexpected(column_type_error(index));
}

DbResult<std::string> Statement::column_text(int index) const {
    if (column_type(index) != SQLITE_TEXT) {
        return std::unexpected(column_type_error(index));
    }
    const auto* bytes = sqlite3_column_text(statement_, index);
    // The size is taken after the text pointer, so it counts the UTF-8 bytes of that text.
    // Building the string from the length keeps any embedded zero bytes.
    const int size = sqlite3_column_bytes(statement_, index);
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

DbResult<std::optional<std::string>> Statement::column_optional_text(int index) const {
    // Only NULL becomes "none". A number is still a type error.
    if (column_type(index) == SQLITE_NULL) {
        return std::optional<std::string>();
    }
    auto text = column_text(index);
    if (!text) {
        return std::unexpected(text.error());
    }
    return std::optional<std::string>(std::move(*text));
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // The old handle is given back or closed before the other's is taken, so it is not leaked.
        release();
        db_ = std::exchange(other.db_, nullptr);
        pool_ = std::move(other.pool_);
        file_name_ = std::move(other.file_name_);
        file_read_ = other.file_read_;
        met_missing_table_ = other.met_missing_table_;
        waits_ = other.waits_;
        lock_wait_ = std::move(other.lock_wait_);
    }
    return *this;
}

Connection::~Connection() {
    release();
}

void Connection::release() {
    // Only a connection that set up a lock wait removes its busy handler.
    if (db_ != nullptr && lock_wait_) {
        // A kept connection outlives what its busy handler reads; its next open sets its own.
        stop_waiting_for_locks(db_);
    }
    lock_wait_.reset();
    if (pool_) {
        // A pooled handle goes back together with its file name, file stamp and missing-table
        // flag. Either way `db_` ends null, so a second release does nothing.
        pool_->give_back(std::exchange(db_, nullptr), std::move(file_name_), file_read_,
                         met_missing_table_);
    } else {
        sqlite3_close_v2(std::exchange(db_, nullptr));
    }
    pool_.reset();
}

DbResult<void> Connection::execute_batch(std::string_view sql) {
    // `sqlite3_exec` needs a zero-terminated string, which a `string_view` does not promise.
    std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // Masking with 0xff keeps the primary code, so extended busy codes count as busy too. Busy
        // errors, and failures without a message, take their text from `last_error_text`; the rest
        // use exec's own message, which is freed once it has been copied.
        std::string error = (sqlite3_errcode(db_) & 0xff) == SQLITE_BUSY || !message
                                ? last_error_text(db_, waits_)
                                : std::string(message);
        sqlite3_free(message);
        note_failure(error);
        return std::unexpected(error);
    }
    return {};
}

DbResult<Statement> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    const int code =
        sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (code != SQLITE_OK) {
        // A failed prepare leaves the statement null or unusable, and finalizing it does nothing
        // harmful.
        sqlite3_finalize(statement);
        std::string error = last_error_text(db_, waits_);
        note_failure(error);
        return std::unexpected(std::move(error));
    }
    return Statement(db_, statement, waits_);
}

void Connection::note_failure(std::string_view error) {
    // The flag is sticky: once a "no such table" error is seen, it stays set until the connection
    // is released.
    met_missing_table_ = met_missing_table_ || error.starts_with("no such table");
}

void Connection::wait_for_locks(std::chrono::milliseconds patience) {
    // The wait is created once and kept on the heap. Its fields are refreshed on each call, so
    // waits set by `follow_change_waits` apply here.
    if (!lock_wait_) {
        lock_wait_ = std::make_unique<LockWait>();
    }
    lock_wait_->waits = waits_;
    lock_wait_->patience = patience;
    store::wait_for_locks(db_, *lock_wait_);
}

std::chrono::milliseconds Connection::lock_patience(std::chrono::milliseconds patience) const {
    return store::lock_patience(waits_, patience);
}

void Connection::note_lock_wait(std::chrono::nanoseconds spent) {
    if (waits_ != nullptr) {
        waits_->note_database_wait(spent);
    }
}

int Connection::changes() const {
    return sqlite3_changes(db_);
}

std::string Connection::last_error() const {
    return sqlite3_errmsg(db_);
}

}  // namespace torlu::store
