#include "platform/posix/keyring_sealer.h"

#include <algorithm>

#include "platform/data_dir.h"

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

std::unexpected<SealError> out_of_reach(const KeyringError& error) {
    switch (error.failure) {
        case KeyringFailure::Locked:
            return std::unexpected(
                SealError(std::string(kKeyringLocked), SealFailure::KeyOutOfReach));
        case KeyringFailure::NotAnswering:
            return std::unexpected(
                SealError(std::string(kKeyringSilent), SealFailure::KeyOutOfReach));
        case KeyringFailure::NoService:
            break;
    }
    return std::unexpected(SealError(std::string(kKeyringGone), SealFailure::KeyOutOfReach));
}

}  // namespace

std::optional<fs::path> fallback_key_file(const Environment& env) {
    auto data_home = xdg_data_home(env);
    if (!data_home) {
        return std::nullopt;
    }
    return *data_home / "OrvaneTorluKey" / "sealing.key";
}

KeyringSealer::KeyringSealer(Keyring& keyring, std::optional<fs::path> key_file,
                             RandomSource& random)
    : keyring_(keyring), random_(random) {
    if (key_file) {
        folder_.emplace(std::move(*key_file));
    }
}

std::expected<std::string, SealError> KeyringSealer::seal(std::string_view plain) {
    auto key = sealing_key();
    if (!key) {
        return std::unexpected(key.error());
    }
    return aes_gcm_seal(*key, plain, random_);
}

std::expected<std::string, SealError> KeyringSealer::unseal(std::string_view sealed) {
    return unseal_with(unseal_keys(), sealed);
}

std::expected<std::unique_ptr<Sealer>, SealError> KeyringSealer::hold_keys() {
    auto sealing = sealing_key();
    if (!sealing) {
        return std::unexpected(sealing.error());
    }
    UnsealKeys unsealing = unseal_keys();
    if (std::find(unsealing.keys.begin(), unsealing.keys.end(), *sealing) == unsealing.keys.end()) {
        unsealing.keys.insert(unsealing.keys.begin(), *sealing);
    }
    return std::make_unique<HeldKeysSealer>(*sealing, std::move(unsealing), random_);
}

// Every key this user has: the keyring's and the key file's, which differ only where an earlier
// version drew a second key while the keyring was locked. libsecret shows no item for one it
// could not unlock, so a keyring known to hold the key that shows none has lost it only when its
// collection is unlocked.
UnsealKeys KeyringSealer::unseal_keys() {
    UnsealKeys found;
    std::optional<KeyringError> unread;
    auto stored = keyring_.lookup();
    if (!stored) {
        unread = stored.error();
    } else if (*stored) {
        if (auto key = keyring_key(**stored)) {
            found.keys.push_back(*key);
        }
    } else if (keyring_took_a_key()) {
        if (auto open = keyring_.confirm_unlocked(); !open) {
            unread = open.error();
        } else {
            found.key_lost = true;
        }
    } else if (folder_) {
        // A key file left from a session without a keyring moves in now that one answers.
        auto lock = folder_->lock();
        if (auto file = folder_->file_key(); lock && file && *file) {
            found.keys.push_back(**file);
            move_into_keyring(**file);
        }
    }
    if (folder_) {
        if (auto file = folder_->file_key(); file && *file) {
            if (std::find(found.keys.begin(), found.keys.end(), **file) == found.keys.end()) {
                found.keys.push_back(**file);
            }
        }
        found.key_lost = found.key_lost || folder_->lost_a_key();
    }
    if (unread && (unread->failure != KeyringFailure::NoService || keyring_took_a_key())) {
        found.out_of_reach = out_of_reach(*unread).error();
    }
    return found;
}

std::expected<SealingKey, SealError> KeyringSealer::sealing_key() {
    auto stored = keyring_.lookup();
    if (!stored) {
        return key_without_keyring(stored.error());
    }
    if (*stored) {
        return keyring_key(**stored);
    }
    return create_key();
}

// The keyring answered with the key: the folder records it, and a key file that holds the same
// key (left by a move into the keyring) is no longer needed.
std::expected<SealingKey, SealError> KeyringSealer::keyring_key(std::string_view text) {
    auto key = key_from_text(text);
    if (!key) {
        return std::unexpected(SealError(key.error()));
    }
    if (folder_) {
        if (auto lock = folder_->lock()) {
            settle_locked(*key);
        }
    }
    return *key;
}

void KeyringSealer::settle_locked(const SealingKey& key) {
    const std::string fingerprint = key_fingerprint(key);
    if (auto recorded = folder_->keyring_fingerprint(); !recorded || *recorded != fingerprint) {
        // Another key than the one the keyring held: the keyring lost that one.
        if (recorded && *recorded && !folder_->remember_lost_key(**recorded)) {
            return;
        }
        if (!folder_->remember_keyring_key(key)) {
            return;
        }
    }
    if (auto file = folder_->file_key(); file && *file && **file == key) {
        folder_->remove_file_key();
    }
}

// The file stays until the keyring has answered a lookup with the very key it was given.
void KeyringSealer::move_into_keyring(const SealingKey& key) {
    const std::string text = key_to_text(key);
    if (!keyring_.store(text)) {
        return;
    }
    if (auto answered = keyring_.lookup(); answered && *answered == text) {
        settle_locked(key);
    }
}

std::expected<SealingKey, SealError> KeyringSealer::draw_key() {
    SealingKey key;
    if (auto drawn = random_.fill(key); !drawn) {
        return std::unexpected(SealError(drawn.error()));
    }
    return key;
}

bool KeyringSealer::keyring_took_a_key() const {
    if (!folder_) {
        return false;
    }
    auto recorded = folder_->keyring_fingerprint();
    return !recorded || recorded->has_value();
}

std::expected<SealingKey, SealError> KeyringSealer::key_without_keyring(const KeyringError& error) {
    if (!folder_) {
        if (error.failure == KeyringFailure::NoService) {
            return std::unexpected(
                SealError("no keyring answers and there is no home folder for a key file"));
        }
        return out_of_reach(error);
    }
    auto lock = folder_->lock();
    if (!lock) {
        return std::unexpected(SealError(lock.error()));
    }
    return key_without_keyring_locked(error);
}

// The key file serves where no keyring took the key. Where one did, the file serves only while it
// still holds that same key; otherwise the caller waits for the keyring.
std::expected<SealingKey, SealError> KeyringSealer::key_without_keyring_locked(
    const KeyringError& error) {
    auto file = folder_->file_key();
    if (!file) {
        return std::unexpected(SealError(file.error()));
    }
    auto recorded = folder_->keyring_fingerprint();
    if (!recorded || *recorded) {
        if (recorded && *file && **recorded == key_fingerprint(**file)) {
            return **file;
        }
        return out_of_reach(error);
    }
    if (*file) {
        return **file;
    }
    if (error.failure != KeyringFailure::NoService) {
        // A keyring is there: it may hold a key it cannot show now.
        return out_of_reach(error);
    }
    auto key = draw_key();
    if (!key) {
        return key;
    }
    if (auto written = folder_->create_file_key(*key); !written) {
        return std::unexpected(SealError(written.error()));
    }
    return key;
}

// The keyring answers but shows no key. Where a keyring took the key, it lost it (replace_lost_key)
// or is locked. Otherwise a key file left from a session without a keyring moves into the
// keyring, or a key is drawn. A keyring that refuses to store leaves the key file as the home of
// the key.
std::expected<SealingKey, SealError> KeyringSealer::create_key() {
    std::optional<KeyFolder::Lock> lock;
    if (folder_) {
        if (auto taken = folder_->lock()) {
            lock.emplace(std::move(*taken));
        }
    }
    auto again = keyring_.lookup();
    if (!again) {
        if (!folder_) {
            return key_without_keyring(again.error());
        }
        return key_without_keyring_locked(again.error());
    }
    if (*again) {
        auto key = key_from_text(**again);
        if (!key) {
            return std::unexpected(SealError(key.error()));
        }
        if (folder_) {
            settle_locked(*key);
        }
        return *key;
    }
    if (keyring_took_a_key()) {
        if (auto open = keyring_.confirm_unlocked(); !open) {
            return out_of_reach(open.error());
        }
        return replace_lost_key();
    }
    if (folder_) {
        auto file = folder_->file_key();
        if (!file) {
            return std::unexpected(SealError(file.error()));
        }
        if (*file) {
            move_into_keyring(**file);
            return **file;
        }
    }
    auto key = draw_key();
    if (!key) {
        return key;
    }
    if (keyring_.store(key_to_text(*key))) {
        if (folder_) {
            (void)folder_->remember_keyring_key(*key);
        }
        return key;
    }
    if (!folder_) {
        return std::unexpected(SealError("the keyring refused the sealing key"));
    }
    if (auto written = folder_->create_file_key(*key); !written) {
        return std::unexpected(SealError(written.error()));
    }
    return key;
}

// The keyring answers, unlocked, without the key it took. A new key takes its place, so the user
// can sign in again; the loss is recorded first, so that what the old key sealed reads as sealed
// under a lost key even should the process end half-way. The caller holds the folder's lock.
std::expected<SealingKey, SealError> KeyringSealer::replace_lost_key() {
    auto recorded = folder_->keyring_fingerprint();
    const std::string lost = recorded && *recorded ? **recorded : std::string("unknown");
    if (auto remembered = folder_->remember_lost_key(lost); !remembered) {
        return std::unexpected(SealError(remembered.error()));
    }
    auto key = draw_key();
    if (!key) {
        return key;
    }
    if (auto stored = keyring_.store(key_to_text(*key)); !stored) {
        return out_of_reach(stored.error());
    }
    (void)folder_->remember_keyring_key(*key);
    return key;
}

}  // namespace torlu::platform
