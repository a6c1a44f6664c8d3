#pragma once

#include <unistd.h>

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace torlu::platform {

// Owns one file descriptor and closes it on every path.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

  private:
    int fd_ = -1;
};

// Writes every byte, going on after short writes and interruptions; the error is the OS text.
std::expected<void, std::string> write_all(int fd, std::string_view bytes);

// Reads to the end, or stops with `over_limit` once more than `limit` bytes came.
struct ReadOutcome {
    std::string bytes;
    bool over_limit = false;
};
std::expected<ReadOutcome, std::string> read_up_to(int fd, std::size_t limit);

// Flushes a folder's entries to disk, so a rename into it outlives a crash; an empty path is the
// current folder. Best effort: a folder that cannot be opened is left as it is.
void sync_folder(const std::filesystem::path& folder);

}  // namespace torlu::platform
