/*
 * Writes whole files on POSIX. replace_file_atomically writes a temporary file in the target's
 * folder, flushes and closes it, then renames it over the target and syncs the folder, so the
 * target name holds either the old or the new content. write_file_in_place truncates and rewrites
 * the target directly, and read_file reads a file to its end. FileDescriptor closes its descriptor
 * unless release hands it to an explicit close, whose error the callers check.
 */
#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

#include "platform/os_error.h"

namespace torlu::platform {
namespace {

// Owns one descriptor, with copying forbidden so only one close happens. release gives it up so
// the caller can close it and see close's error.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// Loops because write may take fewer bytes than asked: EINTR retries, and a short write moves past
// what was taken. An empty view writes nothing and succeeds.
std::expected<void, std::string> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(last_os_error_text());
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// The rename is only durable once the folder entry itself is on disk.
void sync_folder(const std::filesystem::path& folder) {
    // An empty folder, from a target with no parent, means the working folder. Failures to open or
    // sync the folder are ignored.
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

// Six characters, each drawn through std::random_device from 62 letters and digits, give 62^6,
// about 5.7e10, possible suffixes.
std::string random_file_suffix() {
    static constexpr std::string_view alphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        suffix += alphabet[pick(device)];
    }
    return suffix;
}

std::expected<void, std::string> replace_file_atomically(const std::filesystem::path& target,
                                                         std::string_view bytes, bool owner_only) {
    const std::filesystem::path folder = target.parent_path();
    // owner_only gives 0600, else 0644, and open then narrows either by the umask.
    const mode_t mode = owner_only ? 0600 : 0644;
    std::filesystem::path temporary;
    int raw_fd = -1;
    // Up to 16 names are tried. EEXIST draws another, and any other open error returns at once.
    // O_EXCL makes the file surely a new one.
    for (int attempt = 0; attempt < 16 && raw_fd < 0; ++attempt) {
        temporary = folder / (".tmp" + random_file_suffix());
        raw_fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (raw_fd < 0 && errno != EEXIST) {
            return std::unexpected(last_os_error_text());
        }
    }
    if (raw_fd < 0) {
        return std::unexpected(last_os_error_text());
    }
    FileDescriptor fd(raw_fd);
    // Every failure after creation removes the temporary file, so no .tmp file is left behind.
    auto cleanup_on_error = [&](std::string error) -> std::expected<void, std::string> {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return std::unexpected(std::move(error));
    };
    if (auto written = write_all(fd.get(), bytes); !written) {
        return cleanup_on_error(written.error());
    }
    // The content must reach disk before the rename, or a crash could leave the target name on an
    // empty or partial file.
    if (::fsync(fd.get()) != 0) {
        return cleanup_on_error(last_os_error_text());
    }
    // Closing explicitly lets a write-back error reported by close fail the replacement before the
    // rename.
    if (::close(fd.release()) != 0) {
        return cleanup_on_error(last_os_error_text());
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return cleanup_on_error(last_os_error_text());
    }
    sync_folder(folder);
    return {};
}

std::expected<void, std::string> write_file_in_place(const std::filesystem::path& target,
                                                     std::string_view bytes) {
    // O_TRUNC empties the target before the write starts.
    const int raw_fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (raw_fd < 0) {
        return std::unexpected(last_os_error_text());
    }
    FileDescriptor fd(raw_fd);
    if (auto written = write_all(fd.get(), bytes); !written) {
        return written;
    }
    if (::close(fd.release()) != 0) {
        return std::unexpected(last_os_error_text());
    }
    return {};
}

std::expected<std::string, std::string> read_file(const std::filesystem::path& path) {
    const int raw_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (raw_fd < 0) {
        return std::unexpected(last_os_error_text());
    }
    FileDescriptor fd(raw_fd);
    std::string content;
    // Reads 64 KiB chunks until read returns 0 at end of file; EINTR retries.
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(last_os_error_text());
        }
        if (got == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    return content;
}

}  // namespace torlu::platform
