#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace torlu::platform {

// Tells one state of a file from another without reading it: which file stands at the path (its
// device and number; its volume and index on Windows), and its size and last write time. A file
// deleted and made anew may get the freed number back, but not the same size and write time.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // in the system's own unit, only ever compared

    bool operator==(const FileStamp&) const = default;
};

// The stamp of what stands at `path` (links followed), or nothing when it cannot be examined.
std::optional<FileStamp> file_stamp(const std::filesystem::path& path);

}  // namespace torlu::platform
