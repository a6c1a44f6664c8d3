#pragma once

#include "store/sqlite.h"

namespace torlu::store {

// One transaction on a connection, rolled back unless it was committed.
class Transaction {
  public:
    explicit Transaction(Connection& connection) : connection_(connection) {}
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    // Takes the write lock when the first change is made.
    DbResult<void> begin();
    // Takes the write lock at once, waiting up to the busy timeout: a caller that must change
    // other things along with the database learns first whether it can change the database.
    DbResult<void> begin_immediate();
    DbResult<void> commit();

  private:
    DbResult<void> start(std::string_view statement);

    Connection& connection_;
    bool open_ = false;
};

}  // namespace torlu::store
