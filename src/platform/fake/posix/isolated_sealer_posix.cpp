/*
 * Builds the test sealer on POSIX by putting a KeyringSealer in front of a MemoryKeyring kept
 * inside the same object, so sealing never touches the user's real keyring.
 */
#include "platform/fake/isolated_sealer.h"
#include "platform/fake/memory_keyring.h"
#include "platform/posix/keyring_sealer.h"

namespace torlu::platform {
namespace {

// The keyring sealer over a keyring in memory, without a fallback key file.
class MemoryKeyringSealer final : public Sealer {
  public:
    explicit MemoryKeyringSealer(RandomSource& random) : sealer_(keyring_, std::nullopt, random) {}

    std::expected<std::string, SealError> seal(std::string_view plain) override {
        return sealer_.seal(plain);
    }
    std::expected<std::string, SealError> unseal(std::string_view sealed) override {
        return sealer_.unseal(sealed);
    }
    std::expected<std::unique_ptr<Sealer>, SealError> hold_keys() override {
        return sealer_.hold_keys();
    }

  private:
    // Declared before sealer_, so it is built first; sealer_ is given a reference to it in the
    // constructor.
    MemoryKeyring keyring_;
    KeyringSealer sealer_;
};

}  // namespace

std::unique_ptr<Sealer> make_isolated_sealer(RandomSource& random) {
    return std::make_unique<MemoryKeyringSealer>(random);
}

}  // namespace torlu::platform
