#include "platform/posix/keyring_sealer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/base64.h"
#include "platform/data_dir.h"
#include "platform/os_error.h"
#include "platform/posix/unique_fd.h"

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kKeyTextLength = 44;

std::expected<SealingKey, std::string> key_from_text(std::string_view text) {
    auto bytes = text.size() == kKeyTextLength ? base64_decode(text) : std::nullopt;
    if (!bytes || bytes->size() != SealingKey{}.size()) {
        return std::unexpected("the stored sealing key is damaged");
    }
    SealingKey key;
    std::memcpy(key.data(), bytes->data(), key.size());
    return key;
}

std::string key_to_text(const SealingKey& key) {
    return base64_encode(key);
}

// The key's folder, created owner-only; a link in its place is refused.
std::expected<UniqueFd, std::string> open_key_folder(const fs::path& folder) {
    std::error_code ignored;
    fs::create_directories(folder.parent_path(), ignored);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::unexpected(last_os_error_text());
    }
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) {
        return std::unexpected(last_os_error_text());
    }
    return fd;
}

// Makes creating the key one step across processes: the folder itself is the lock.
class FolderLock {
  public:
    explicit FolderLock(int folder_fd) : fd_(folder_fd) {
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() { ::flock(fd_, LOCK_UN); }

  private:
    int fd_;
};

std::expected<std::optional<SealingKey>, std::string> read_key_file(const fs::path& file) {
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd) {
        if (errno == ENOENT) {
            return std::optional<SealingKey>();
        }
        return std::unexpected(last_os_error_text());
    }
    auto read = read_up_to(fd.get(), kKeyTextLength);
    if (!read) {
        return std::unexpected(read.error());
    }
    auto key = key_from_text(read->over_limit ? std::string_view() : read->bytes);
    if (!key) {
        return std::unexpected(key.error());
    }
    return std::optional<SealingKey>(*key);
}

// O_EXCL: a key file that exists is never replaced, whatever it holds.
std::expected<void, std::string> write_new_key_file(const fs::path& file, const SealingKey& key) {
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) {
        return std::unexpected(last_os_error_text());
    }
    if (auto written = write_all(fd.get(), key_to_text(key)); !written) {
        ::unlink(file.c_str());
        return written;
    }
    if (::fsync(fd.get()) != 0) {
        const std::string error = last_os_error_text();
        ::unlink(file.c_str());
        return std::unexpected(error);
    }
    return {};
}

}  // namespace

std::optional<fs::path> fallback_key_file(const Environment& env) {
    auto data_home = xdg_data_home(env);
    if (!data_home) {
        return std::nullopt;
    }
    return *data_home / "OrvaneTorluKey" / "sealing.key";
}

std::expected<std::string, std::string> KeyringSealer::seal(std::string_view plain) {
    auto key = sealing_key();
    if (!key) {
        return std::unexpected(key.error());
    }
    return aes_gcm_seal(*key, plain, random_);
}

std::expected<std::string, std::string> KeyringSealer::unseal(std::string_view sealed) {
    auto key = sealing_key();
    if (!key) {
        return std::unexpected(key.error());
    }
    return aes_gcm_unseal(*key, sealed);
}

std::expected<SealingKey, std::string> KeyringSealer::sealing_key() {
    auto stored = keyring_.lookup();
    if (!stored) {
        return key_from_file();
    }
    if (*stored) {
        return key_from_text(**stored);
    }
    return create_key();
}

std::expected<SealingKey, std::string> KeyringSealer::key_from_file() {
    if (!key_file_) {
        return std::unexpected("no keyring answers and there is no home folder for a key file");
    }
    auto folder = open_key_folder(key_file_->parent_path());
    if (!folder) {
        return std::unexpected(folder.error());
    }
    FolderLock lock(folder->get());
    auto existing = read_key_file(*key_file_);
    if (!existing) {
        return std::unexpected(existing.error());
    }
    if (*existing) {
        return **existing;
    }
    SealingKey key;
    if (auto drawn = random_.fill(key); !drawn) {
        return std::unexpected(drawn.error());
    }
    if (auto written = write_new_key_file(*key_file_, key); !written) {
        return std::unexpected(written.error());
    }
    return key;
}

// The keyring answers but holds no key yet. A key file left from a session without a keyring
// moves into the keyring, so that what it sealed stays readable; otherwise a new key is drawn.
// A keyring that refuses to store (a locked collection with no one to unlock it) leaves the
// key file as the home of the key.
std::expected<SealingKey, std::string> KeyringSealer::create_key() {
    std::optional<UniqueFd> folder;
    std::optional<FolderLock> lock;
    if (key_file_) {
        if (auto opened = open_key_folder(key_file_->parent_path())) {
            folder.emplace(std::move(*opened));
            lock.emplace(folder->get());
        }
    }
    if (auto again = keyring_.lookup(); again && *again) {
        return key_from_text(**again);
    }
    if (key_file_) {
        auto existing = read_key_file(*key_file_);
        if (!existing) {
            return std::unexpected(existing.error());
        }
        if (*existing) {
            (void)keyring_.store(key_to_text(**existing));
            return **existing;
        }
    }
    SealingKey key;
    if (auto drawn = random_.fill(key); !drawn) {
        return std::unexpected(drawn.error());
    }
    if (keyring_.store(key_to_text(key))) {
        return key;
    }
    if (!key_file_) {
        return std::unexpected("the keyring refused the sealing key");
    }
    if (auto written = write_new_key_file(*key_file_, key); !written) {
        return std::unexpected(written.error());
    }
    return key;
}

}  // namespace torlu::platform
