/*
 * Prefixes relative paths with "./" so SQLite never reads them as a URI or ":memory:".
 */
#include "store/sqlite_file_name.h"

namespace torlu::store {

std::string sqlite_file_name(const std::filesystem::path& path) {
    if (path.is_relative()) {
        return (std::filesystem::path(".") / path).string();
    }
    return path.string();
}

}  // namespace torlu::store
