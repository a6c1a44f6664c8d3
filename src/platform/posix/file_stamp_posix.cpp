/*
 * Gathers a path's device, inode, size and modification time, following links, into a FileStamp; a
 * failed stat gives no stamp.
 */
#include <sys/stat.h>

#include "platform/file_stamp.h"

namespace torlu::platform {

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
    // modified is nanoseconds since the epoch: 2 seconds and 500 nanoseconds give 2000000500.
    return FileStamp{
        .device = static_cast<std::uint64_t>(info.st_dev),
        .file = static_cast<std::uint64_t>(info.st_ino),
        .size = static_cast<std::uint64_t>(info.st_size),
        .modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * kNanosecondsPerSecond +
                    info.st_mtim.tv_nsec,
    };
}

}  // namespace torlu::platform
