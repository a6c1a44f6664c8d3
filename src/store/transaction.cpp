#include "store/transaction.h"

#include <sqlite3.h>

namespace torlu::store {

Transaction::~Transaction() {
    if (open_) {
        (void)connection_.execute_batch("ROLLBACK");
    }
}

DbResult<void> Transaction::begin() {
    return start("BEGIN");
}

DbResult<void> Transaction::begin_immediate() {
    return start("BEGIN IMMEDIATE");
}

DbResult<void> Transaction::start(std::string_view statement) {
    auto begun = connection_.execute_batch(statement);
    open_ = begun.has_value();
    return begun;
}

DbResult<void> Transaction::commit() {
    auto committed = connection_.execute_batch("COMMIT");
    // A commit that failed may still have ended the transaction (SQLite rolls back on some
    // errors); only one still open is rolled back.
    open_ = !committed.has_value() && !sqlite3_get_autocommit(connection_.handle());
    return committed;
}

}  // namespace torlu::store
