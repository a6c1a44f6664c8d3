#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace torlu::platform {

// A new empty file in `folder` (the current one when empty) under a temporary name (".tmp" and
// six random letters and digits, a name remove_stale_temporary_files takes for what an interrupted
// write left), readable and writable by its owner alone (on Windows it takes the folder's access
// list). Never a name that exists, nor a link planted there. The error is the system's
// description.
std::expected<std::filesystem::path, std::string> create_private_temporary_file(
    const std::filesystem::path& folder);

enum class Placement {
    placed,  // `source` now stands at `target`
    taken,   // something stood at `target` already and is as it was; `source` stays
};

// Gives the file `source` the name `target`, in the same folder, in one step and only while
// nothing stands at `target`: whatever appeared there meanwhile (a file another program made, a
// copy put back, a link) is never replaced. The error is the system's description, also for a file
// system that cannot do it.
std::expected<Placement, std::string> place_file_if_absent(const std::filesystem::path& source,
                                                           const std::filesystem::path& target);

}  // namespace torlu::platform
