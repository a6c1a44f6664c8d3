/*
 * Makes and removes a private scratch folder: the constructor draws random names under the system
 * temporary folder until one can be created, and the destructor deletes the whole tree.
 */
#include "platform/fake/temp_dir.h"

#include <cstdlib>
#include <string>

#include "platform/file_replace.h"

namespace torlu::platform {

TempDir::TempDir(std::string_view prefix) {
    // A name nobody holds yet: create_directory reports whether it made the folder itself.
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // Up to 64 names are tried; when the last one fails too, the program aborts rather than yield
    // a TempDir without a folder.
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::error_code error;
        const std::filesystem::path candidate =
            base / (std::string(prefix) + "-" + random_file_suffix());
        if (std::filesystem::create_directory(candidate, error)) {
            std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, error);
            path_ = candidate;
            return;
        }
    }
    std::abort();
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace torlu::platform
