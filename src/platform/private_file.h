#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace torlu::platform {

// Files that hold secrets: readable by their owner alone, never reached through a symbolic link,
// and never seen half-written.

enum class PrivateWriteStep { CreateTemporary, Write, Replace };

struct PrivateWriteError {
    PrivateWriteStep step;
    std::string text;  // the OS error
};

// Writes `bytes` to a new owner-only temporary file in the target's folder (".tmp" and six
// random letters and digits), flushes it, renames it over `target` and flushes the folder. The
// folder is not created. After any failure the target is as it was and no temporary file is left.
std::expected<void, PrivateWriteError> write_private_file(const std::filesystem::path& target,
                                                          std::string_view bytes);

enum class PrivateReadFailure { Missing, Unreadable, TooLarge };

struct PrivateReadError {
    PrivateReadFailure failure;
    std::string text;  // the OS error, or a description of the fault
};

// Reads a whole regular file of at most `max_bytes`. A missing file or folder is `Missing`; a
// symbolic link, a folder or anything else that is not a plain file is `Unreadable`.
std::expected<std::string, PrivateReadError> read_private_file(const std::filesystem::path& path,
                                                               std::size_t max_bytes);

// Deletes a file; one that is not there counts as deleted.
std::expected<void, std::string> remove_file_if_present(const std::filesystem::path& path);

}  // namespace torlu::platform
