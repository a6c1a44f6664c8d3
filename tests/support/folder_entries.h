#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/path_text.h"

namespace torlu::testing {

// The names in a folder, as UTF-8 text in byte order.
inline std::vector<std::string> folder_entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(platform::path_to_utf8(entry.path().filename()));
    }
    std::ranges::sort(names);
    return names;
}

}  // namespace torlu::testing
