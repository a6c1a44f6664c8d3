#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace torlu::platform {

// Writes `bytes` to a new temporary file beside `target` (".tmp" plus six random letters and
// digits), flushes it to disk and renames it over `target`, so readers see the old content or the
// new one, never half of it. `owner_only` creates the file readable by its owner alone.
std::expected<void, std::string> replace_file_atomically(const std::filesystem::path& target,
                                                         std::string_view bytes,
                                                         bool owner_only = false);

// Creates or empties `target` and writes `bytes` into it, for when a replace is refused.
std::expected<void, std::string> write_file_in_place(const std::filesystem::path& target,
                                                     std::string_view bytes);

// Reads a whole file; the error is the OS error text.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path);

// Six random ASCII letters and digits, for temporary file names.
std::string random_file_suffix();

}  // namespace torlu::platform
