#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/posix/aes_gcm.h"
#include "platform/posix/unique_fd.h"

namespace torlu::platform {

// The owner-only folder that remembers where the user's one sealing key lives: the key itself in
// `sealing.key` when no keyring took it, and `keyring.fingerprint` once a keyring holds it. The
// fingerprint names the key without giving it away, so that a keyring that shows no key can be
// told apart from one that lost it, and a key file that still holds the keyring's key from one
// that holds another; `keyring.lost` remembers that a keyring lost one.
class KeyFolder {
  public:
    explicit KeyFolder(std::filesystem::path key_file) : key_file_(std::move(key_file)) {}

    // Changes of the folder's files are one step across processes: the folder itself is the
    // lock, held while the returned handle lives.
    class Lock {
      public:
        explicit Lock(UniqueFd folder);
        Lock(Lock&&) = default;
        Lock& operator=(Lock&&) = default;
        ~Lock();

      private:
        UniqueFd folder_;
    };
    std::expected<Lock, std::string> lock() const;

    // The key in the key file; none when there is no file; an error for a damaged one.
    std::expected<std::optional<SealingKey>, std::string> file_key() const;
    // Never replaces a key file that exists, whatever it holds.
    std::expected<void, std::string> create_file_key(const SealingKey& key) const;
    void remove_file_key() const;

    // The fingerprint of the key the keyring holds; none when no keyring took the key. An
    // unreadable record is an error, which callers read as "a keyring may hold it".
    std::expected<std::optional<std::string>, std::string> keyring_fingerprint() const;
    std::expected<void, std::string> remember_keyring_key(const SealingKey& key) const;

    // Whether a keyring ever lost a key of this user (it answered, unlocked, without the key it
    // held, or with another): what no key opens was most likely sealed under that key. The
    // record keeps the fingerprint of the key lost last and is never removed.
    bool lost_a_key() const;
    std::expected<void, std::string> remember_lost_key(std::string_view fingerprint) const;

    const std::filesystem::path& key_file() const { return key_file_; }

  private:
    std::filesystem::path marker_file() const;
    std::filesystem::path lost_file() const;

    std::filesystem::path key_file_;
};

// Names a key without giving it away: base64url of SHA-256 over a label and the key.
std::string key_fingerprint(const SealingKey& key);

std::expected<SealingKey, std::string> key_from_text(std::string_view text);
std::string key_to_text(const SealingKey& key);

}  // namespace torlu::platform
