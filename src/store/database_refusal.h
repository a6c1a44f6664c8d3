#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace torlu::store {

// The database as answers name it: "the database <path>".
std::string database_name(const std::filesystem::path& database_path);

// "the database <path> refused the change: <reason>", the path named once: an opener's text that
// already ends with ": <path>" loses that ending.
std::string database_refused(const std::filesystem::path& database_path, std::string_view reason);

// `database_refused` for a change that was not made: it ends "; everything is left as it was".
std::string database_refusal(const std::filesystem::path& database_path, std::string_view reason);

// "the database <path> could not be opened (<reason>)", the path named once.
std::string database_unopened(const std::filesystem::path& database_path, std::string_view reason);

}  // namespace torlu::store
