#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace torlu::seeder {

// How a fixture writes the paths of the users' files: the folder their homes are in and the
// separator between names.
struct PathStyle {
    std::string users_root;
    char separator = '/';

    // `users_root`, `user`, then each part; a '/' inside a part is written as the separator.
    std::string under_home(std::string_view user,
                           std::initializer_list<std::string_view> parts = {}) const;
    // Whether `path` lies under `users_root`.
    bool holds(std::string_view path) const;

    // Paths as a Windows collector writes them: C:\Users\NAME\...
    static PathStyle windows();
    // Paths of the platform this runs on, in the folder `seed-db-files` beside `db`.
    static PathStyle beside(const std::filesystem::path& db);
};

// The folder `PathStyle::beside` puts the users' homes in, for `db`.
std::filesystem::path files_folder_beside(const std::filesystem::path& db);

}  // namespace torlu::seeder
