#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace torlu::platform {

// What the application keeps (recorded activity, settings, credentials) is its user's alone from
// the first start, whatever the umask says.

// Creates `folder` and every missing folder above it, each readable by its owner alone (on
// Windows they inherit the access list of the user's profile). Folders that exist keep the mode
// their owner gave them. The error is the system's description.
std::expected<void, std::string> create_private_folders(const std::filesystem::path& folder);

// Creates an empty file at `path`, readable and writable by its owner alone, when nothing stands
// there; whatever exists is left as it is. For files another library creates (the database, whose
// -wal and -shm then take its mode). The error is the system's description.
std::expected<void, std::string> create_private_file_if_missing(const std::filesystem::path& path);

}  // namespace torlu::platform
