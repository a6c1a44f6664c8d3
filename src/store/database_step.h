#pragma once

#include <expected>
#include <memory>
#include <string>

#include "policy/policy_file.h"
#include "store/sqlite.h"
#include "store/transaction.h"

namespace torlu::store {

// The database's part of a change that goes with the collector policy: a transaction on a
// connection of its own, committed once the policy file is saved and rolled back when dropped
// before, so the rows the collector and the pages read and the file never disagree.
class DatabaseStep final : public policy::PolicyStep {
  public:
    // Takes the write lock at once (waiting up to the busy timeout): a database that another
    // process keeps busy refuses the change before anything is made.
    static DbResult<std::unique_ptr<DatabaseStep>> begin(Connection connection);

    DatabaseStep(const DatabaseStep&) = delete;
    DatabaseStep& operator=(const DatabaseStep&) = delete;

    Connection& connection() { return connection_; }
    std::expected<void, std::string> commit() override;

  private:
    explicit DatabaseStep(Connection connection)
        : connection_(std::move(connection)), transaction_(connection_) {}

    Connection connection_;
    Transaction transaction_;  // after the connection: rolled back before it is let go
};

}  // namespace torlu::store
