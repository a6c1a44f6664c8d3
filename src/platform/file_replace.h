#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace torlu::platform {

// Why a replace failed: the OS error text, and whether the new content was already written whole
// to the temporary file when the rename over the target was refused (a file bind-mounted on its
// own, a folder that takes no new names...). Only then could a write in place still succeed.
struct ReplaceFailure {
    std::string text;
    bool only_rename_refused = false;
};

// Writes `bytes` to a new temporary file beside `target` (".tmp" plus six random letters and
// digits), flushes it to disk and renames it over `target`, so readers see the old content or the
// new one, never half of it. A symbolic link at `target` stays: the file it leads to is replaced,
// or made when it is not there yet (`write_destination`).
// An existing file keeps the mode its owner gave it; a new one is readable by all, or by its owner
// alone with `owner_only`.
std::expected<void, ReplaceFailure> replace_file(const std::filesystem::path& target,
                                                 std::string_view bytes, bool owner_only = false);

// `replace_file` for callers that only need the error text.
std::expected<void, std::string> replace_file_atomically(const std::filesystem::path& target,
                                                         std::string_view bytes,
                                                         bool owner_only = false);

// Writes `bytes` into the existing file `target` in place, for when a replace is refused: the old
// bytes are overwritten first and the file is cut to the new length after, so it never stands
// empty. Creates `target`, readable by its owner alone, when it is missing.
std::expected<void, std::string> write_file_in_place(const std::filesystem::path& target,
                                                     std::string_view bytes);

// Whether an existing file at `path` may be opened for writing; a missing one may be created, so
// it passes. A replace overwrites a file whatever its own permissions say, so a caller that must
// respect a read-only file asks this first. Never waits on a FIFO or another holder.
std::expected<void, std::string> check_writable_if_present(const std::filesystem::path& path);

// Reads a whole file; the error is the OS error text.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path);

// OutOfMemory: the bytes did not fit in the memory left, a passing failure like an I/O error.
enum class ReadFailure { Missing, NotRegular, TooLarge, OutOfMemory, Failed };

struct FileReadError {
    ReadFailure kind;
    std::string text;
};

// Reads a whole regular file of at most `max_bytes`. Whatever else stands at the path (a FIFO, a
// device, a folder) is refused at once without waiting for a writer, and so is a larger file.
std::expected<std::string, FileReadError> read_regular_file(const std::filesystem::path& path,
                                                            std::size_t max_bytes);

// The refusals `read_regular_file` gives on every system.
FileReadError not_regular_file_error(const std::filesystem::path& path);
FileReadError too_large_file_error(const std::filesystem::path& path, std::size_t max_bytes);
FileReadError out_of_memory_read_error(const std::filesystem::path& path);

// Where a write through `target` lands: `target` itself, or the file that the symbolic link there
// leads to, through any number of links, also when that file is not there yet (a dangling link is
// written through, as the system's own writers do). No path for a loop of links.
std::optional<std::filesystem::path> write_destination(const std::filesystem::path& target);

// Six random ASCII letters and digits, for temporary file names.
std::string random_file_suffix();

// A name for a temporary file written beside its target: ".tmp" and a random suffix, the names
// remove_stale_temporary_files takes for what an interrupted write left.
std::string temporary_file_name();

// Deletes what interrupted writes (a crash, a kill) left directly in `folder`: regular files with
// a temporary name (".tmp" and six ASCII letters and digits) last written more than `min_age` ago;
// a younger one may be a write still under way in another process. Nothing is reported: what stays
// is tried again at the next start.
void remove_stale_temporary_files(const std::filesystem::path& folder,
                                  std::chrono::seconds min_age);

}  // namespace torlu::platform
