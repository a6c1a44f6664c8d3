#include "frame/startup/first_database_open.h"

namespace torlu {

std::expected<void, std::string> open_database_once(store::Database& database) {
    auto connection = database.open();
    if (!connection) {
        return std::unexpected(connection.error());
    }
    return {};
}

}  // namespace torlu
