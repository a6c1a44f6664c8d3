/*
 * Keeps the sealing key in a key file inside an owner-only folder, with two marker files beside
 * it. keyring.fingerprint holds the fingerprint of the keyring key last remembered, and
 * keyring.lost is there once a keyring key went missing. The key is stored as 44 characters of
 * base64, and a fingerprint is the base64url SHA-256 of a labelled copy of the key.
 * KeyFolder::lock takes an exclusive flock on the folder, held until the Lock is destroyed.
 */
#include "platform/posix/key_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/base64.h"
#include "platform/os_error.h"
#include "platform/private_file.h"
#include "platform/private_folder.h"
#include "platform/sha256.h"

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kKeyTextLength = 44;
constexpr std::size_t kFingerprintLength = 43;

// The folder, created owner-only with any missing folder above it; a link in its place is
// refused.
std::expected<UniqueFd, std::string> open_folder(const fs::path& folder) {
    if (auto created = create_private_folders(folder); !created) {
        return std::unexpected(created.error());
    }
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) {
        return std::unexpected(last_os_error_text());
    }
    return fd;
}

}  // namespace

std::expected<SealingKey, std::string> key_from_text(std::string_view text) {
    // Text of any other length is refused before decoding. The decoded bytes must match
    // SealingKey's size, or the key counts as damaged.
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

std::string key_fingerprint(const SealingKey& key) {
    // The fixed label makes the digest differ from a plain SHA-256 of the key bytes.
    std::string labelled = "torlu sealing key fingerprint:";
    labelled.append(reinterpret_cast<const char*>(key.data()), key.size());
    return base64url_encode(sha256(labelled));
}

KeyFolder::Lock::Lock(UniqueFd folder) : folder_(std::move(folder)) {
    // Blocks until this descriptor holds the folder's exclusive flock, retrying after a signal.
    while (::flock(folder_.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
}

KeyFolder::Lock::~Lock() {
    if (folder_) {
        ::flock(folder_.get(), LOCK_UN);
    }
}

std::expected<KeyFolder::Lock, std::string> KeyFolder::lock() const {
    // Opening the folder also creates it owner-only if missing, so locking works before any key
    // exists.
    auto folder = open_folder(key_file_.parent_path());
    if (!folder) {
        return std::unexpected(folder.error());
    }
    return Lock(std::move(*folder));
}

std::expected<std::optional<SealingKey>, std::string> KeyFolder::file_key() const {
    // O_NONBLOCK keeps a FIFO in the key file's place from holding the open, and O_NOFOLLOW
    // refuses a link.
    UniqueFd fd(::open(key_file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd) {
        // No file, or a path part that is not a folder, means no key yet and not an error.
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::optional<SealingKey>();
        }
        return std::unexpected(last_os_error_text());
    }
    auto read = read_up_to(fd.get(), kKeyTextLength);
    if (!read) {
        return std::unexpected(read.error());
    }
    // Text over 44 bytes is passed as empty, so it fails the length check and reports damage
    // instead of using its first 44 bytes.
    auto key = key_from_text(read->over_limit ? std::string_view() : read->bytes);
    if (!key) {
        return std::unexpected(key.error());
    }
    return std::optional<SealingKey>(*key);
}

std::expected<void, std::string> KeyFolder::create_file_key(const SealingKey& key) const {
    const fs::path& file = key_file_;
    // O_EXCL means an existing key file is never overwritten; the open fails with EEXIST instead.
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) {
        return std::unexpected(last_os_error_text());
    }
    // A key file not fully written or synced is unlinked, so no partial key file stays behind.
    if (auto written = write_all(fd.get(), key_to_text(key)); !written) {
        ::unlink(file.c_str());
        return written;
    }
    if (::fsync(fd.get()) != 0) {
        // The error text is taken before unlink, which may change errno.
        const std::string error = last_os_error_text();
        ::unlink(file.c_str());
        return std::unexpected(error);
    }
    return {};
}

void KeyFolder::remove_file_key() const {
    (void)remove_file_if_present(key_file_);
}

fs::path KeyFolder::marker_file() const {
    return key_file_.parent_path() / "keyring.fingerprint";
}

std::expected<std::optional<std::string>, std::string> KeyFolder::keyring_fingerprint() const {
    // At most kFingerprintLength (43) bytes are read.
    auto read = read_private_file(marker_file(), kFingerprintLength);
    if (read) {
        return std::optional<std::string>(std::move(*read));
    }
    // A missing marker means no keyring key was remembered yet; other read failures are reported.
    if (read.error().failure == PrivateReadFailure::Missing) {
        return std::optional<std::string>();
    }
    return std::unexpected(read.error().text);
}

std::expected<void, std::string> KeyFolder::remember_keyring_key(const SealingKey& key) const {
    auto written = write_private_file(marker_file(), key_fingerprint(key));
    if (!written) {
        return std::unexpected(written.error().text);
    }
    return {};
}

fs::path KeyFolder::lost_file() const {
    return key_file_.parent_path() / "keyring.lost";
}

bool KeyFolder::lost_a_key() const {
    auto read = read_private_file(lost_file(), kFingerprintLength);
    // Any read failure other than Missing also counts as a lost key, so an unreadable marker
    // reports a loss.
    return read || read.error().failure != PrivateReadFailure::Missing;
}

std::expected<void, std::string> KeyFolder::remember_lost_key(std::string_view fingerprint) const {
    // lost_a_key checks only that this file is present and readable; the fingerprint written here
    // is never compared.
    auto written = write_private_file(lost_file(), fingerprint);
    if (!written) {
        return std::unexpected(written.error().text);
    }
    return {};
}

}  // namespace torlu::platform
