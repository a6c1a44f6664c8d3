#pragma once

#include <filesystem>
#include <string>

namespace torlu::store {

// The name SQLite is given for the database file at `path`. The system library reads names that
// begin with "file:" as URIs whatever the open flags say (it is built with URI names on), and takes
// ":memory:" as a private in-memory database; either would let the variable switch off the
// locking that sharing the file with the collector depends on, or lose every write. A relative
// path that starts with "./" names the same file and is never read as anything but a path.
std::string sqlite_file_name(const std::filesystem::path& path);

}  // namespace torlu::store
