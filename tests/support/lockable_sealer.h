#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/sealer.h"

namespace torlu::testing {

// The user's sealer, with a sealing key that can be put out of reach as a locked keyring puts
// it, while what was sealed still opens (as with a second key in a key file beside a locked
// keyring); and with what no key opens any more, as after a keyring lost its key. Keys held
// before the lock keep working, as the real keyring sealer's do.
class LockableSealer final : public platform::Sealer {
  public:
    static constexpr const char* kLockedText = "the key is out of reach";

    explicit LockableSealer(platform::Sealer& user) : user_(user) {}

    std::expected<std::string, platform::SealError> seal(std::string_view plain) override {
        if (sealing_locked) {
            return locked();
        }
        return user_.seal(plain);
    }
    std::expected<std::string, platform::SealError> unseal(std::string_view sealed) override {
        if (key_removed) {
            return removed();
        }
        return user_.unseal(sealed);
    }
    std::expected<std::unique_ptr<platform::Sealer>, platform::SealError> hold_keys() override {
        if (sealing_locked) {
            return locked();
        }
        auto held = user_.hold_keys();
        if (!held) {
            return std::unexpected(held.error());
        }
        return std::make_unique<Held>(std::move(*held), key_removed.load());
    }

    std::atomic<bool> sealing_locked{false};
    std::atomic<bool> key_removed{false};

  private:
    // Keys held: no later lock reaches them; what was lost stays lost.
    class Held final : public platform::Sealer {
      public:
        Held(std::unique_ptr<platform::Sealer> keys, bool removed)
            : keys_(std::move(keys)), removed_(removed) {}
        std::expected<std::string, platform::SealError> seal(std::string_view plain) override {
            return keys_->seal(plain);
        }
        std::expected<std::string, platform::SealError> unseal(std::string_view sealed) override {
            if (removed_) {
                return removed();
            }
            return keys_->unseal(sealed);
        }

      private:
        std::unique_ptr<platform::Sealer> keys_;
        bool removed_;
    };

    static std::unexpected<platform::SealError> removed() {
        return std::unexpected(
            platform::SealError("no key opens these", platform::SealFailure::KeyRemoved));
    }
    static std::unexpected<platform::SealError> locked() {
        return std::unexpected(
            platform::SealError(kLockedText, platform::SealFailure::KeyOutOfReach));
    }

    platform::Sealer& user_;
};

}  // namespace torlu::testing
