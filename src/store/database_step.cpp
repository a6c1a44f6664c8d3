#include "store/database_step.h"

namespace torlu::store {

DbResult<std::unique_ptr<DatabaseStep>> DatabaseStep::begin(Connection connection) {
    std::unique_ptr<DatabaseStep> step(new DatabaseStep(std::move(connection)));
    if (auto begun = step->transaction_.begin_immediate(); !begun) {
        return std::unexpected(begun.error());
    }
    return step;
}

std::expected<void, std::string> DatabaseStep::commit() {
    return transaction_.commit();
}

}  // namespace torlu::store
