/*
 * Builds users' file paths in one of two styles: Windows-like, or under seed-db-files beside the
 * database with the host's separator. It also tests whether a path lies under that root; when db
 * cannot be made absolute, the path is used as given.
 */
#include "path_style.h"

namespace torlu::seeder {

namespace fs = std::filesystem;

std::string PathStyle::under_home(std::string_view user,
                                  std::initializer_list<std::string_view> parts) const {
    std::string path = users_root;
    path += separator;
    path += user;
    for (std::string_view part : parts) {
        path += separator;
        for (char c : part) {
            path += c == '/' ? separator : c;
        }
    }
    return path;
}

bool PathStyle::holds(std::string_view path) const {
    return path.size() > users_root.size() && path.starts_with(users_root) &&
           path[users_root.size()] == separator;
}

PathStyle PathStyle::windows() {
    return PathStyle{"C:\\Users", '\\'};
}

fs::path files_folder_beside(const fs::path& db) {
    std::error_code error;
    const fs::path absolute = fs::absolute(db, error);
    return (error ? db : absolute).parent_path() / "seed-db-files";
}

PathStyle PathStyle::beside(const fs::path& db) {
    return PathStyle{(files_folder_beside(db) / "home").string(),
                     static_cast<char>(fs::path::preferred_separator)};
}

}  // namespace torlu::seeder
