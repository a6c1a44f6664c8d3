/*
 * Splits paths on either separator, picks their last part, tells local paths apart, and maps
 * category keys to labels. Every function works only on the text it is given.
 */
#include "store/display/display_helpers.h"

namespace torlu::store {

std::vector<std::string> split_path_parts(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Using <= lets the piece after the last separator be taken too. For example, "C:\a\\b/" gives
    // ["C:", "a", "b"]; empty pieces are skipped.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end > start) {
            parts.emplace_back(path.substr(start, end - start));
        }
        // When end equals size, start moves past size and the loop stops.
        start = end + 1;
    }
    return parts;
}

std::string_view last_path_part(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

bool is_local_path(std::string_view text) {
    // ":\" may appear anywhere, such as "C:\x"; a POSIX path must begin with "/".
    return text.find(":\\") != std::string_view::npos || text.starts_with('/');
}

std::string category_label(std::string_view category) {
    if (category == "local_files") {
        return "Files";
    }
    if (category == "engineering") {
        return "Workspace";
    }
    if (category == "browser_tabs") {
        return "Browser";
    }
    return "App";
}

}  // namespace torlu::store
