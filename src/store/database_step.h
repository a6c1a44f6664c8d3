#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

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
    // `database_path` names the file in the refusals.
    static DbResult<std::unique_ptr<DatabaseStep>> begin(Connection connection,
                                                         std::filesystem::path database_path);

    DatabaseStep(const DatabaseStep&) = delete;
    DatabaseStep& operator=(const DatabaseStep&) = delete;

    Connection& connection() { return connection_; }
    std::expected<void, std::string> commit() override;
    std::string store_name() const override;
    std::string refusal(std::string_view reason) const override;

  private:
    DatabaseStep(Connection connection, std::filesystem::path database_path)
        : database_path_(std::move(database_path)),
          connection_(std::move(connection)),
          transaction_(connection_) {}

    std::filesystem::path database_path_;
    Connection connection_;
    Transaction transaction_;  // after the connection: rolled back before it is let go
};

}  // namespace torlu::store
