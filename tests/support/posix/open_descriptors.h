#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace torlu::testing {

// Whether this process has `file` open (also once it was deleted or renamed over), as the
// system's list of its open descriptors says. Linux only.
inline bool process_has_open(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string wanted = fs::weakly_canonical(file, error).string();
    for (fs::directory_iterator entry("/proc/self/fd", error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code unreadable;
        const std::string target = fs::read_symlink(entry->path(), unreadable).string();
        if (!unreadable && (target == wanted || target == wanted + " (deleted)")) {
            return true;
        }
    }
    return false;
}

}  // namespace torlu::testing
