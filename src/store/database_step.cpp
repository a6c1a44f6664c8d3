/*
 * begin wraps a moved-in connection in a step and starts an immediate transaction on it; commit
 * and the refusal texts are what the policy side calls afterwards.
 */
#include "store/database_step.h"

#include "store/database_refusal.h"

namespace torlu::store {

DbResult<std::unique_ptr<DatabaseStep>> DatabaseStep::begin(Connection connection,
                                                            std::filesystem::path database_path) {
    std::unique_ptr<DatabaseStep> step(
        new DatabaseStep(std::move(connection), std::move(database_path)));
    // When the lock cannot be taken the new step is dropped here and only the error goes back, so
    // the caller never holds a step without a transaction.
    if (auto begun = step->transaction_.begin_immediate(); !begun) {
        return std::unexpected(begun.error());
    }
    return step;
}

std::expected<void, std::string> DatabaseStep::commit() {
    return transaction_.commit();
}

std::string DatabaseStep::store_name() const {
    return database_name(database_path_);
}

std::string DatabaseStep::refusal(std::string_view reason) const {
    return database_refused(database_path_, reason);
}

}  // namespace torlu::store
