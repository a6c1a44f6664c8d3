#pragma once

#include <atomic>
#include <chrono>

#include "platform/keyring.h"

namespace torlu::platform {

// The Secret Service of the desktop session (GNOME Keyring, KWallet...) through libsecret. The
// secret is found by fixed attributes, never by label, in every collection, locked ones too, so
// that a locked keyring is told apart from one that holds no secret.
//
// No call waits longer than `call_limit`: a keyring that is stopped or stuck would otherwise hold
// a caller (and the credential lock it holds) for the bus's own timeout, 25 s per call. After a
// call ran out of time, calls within `quiet_period` fail at once, so that one command that asks
// several times still waits for the keyring only once. Once `give_up` reads true (the program
// quits), a call under way ends within a tenth of a second as one that ran out of time.
class SecretServiceKeyring final : public Keyring {
  public:
    explicit SecretServiceKeyring(std::chrono::milliseconds call_limit = std::chrono::seconds(5),
                                  std::chrono::milliseconds quiet_period = std::chrono::seconds(10),
                                  const std::atomic<bool>* give_up = nullptr)
        : call_limit_(call_limit), quiet_period_(quiet_period), give_up_(give_up) {}

    std::expected<std::optional<std::string>, KeyringError> lookup() override;
    std::expected<void, KeyringError> store(std::string_view secret) override;
    // The default collection (where `store` puts the secret): its `Locked` property.
    std::expected<void, KeyringError> confirm_unlocked() override;

  private:
    // Runs `body` with one call's connection and deadline, unless the keyring did not answer
    // within the quiet period; a call that runs out of time starts a new quiet period.
    template <typename Result, typename Body>
    Result within_deadline(Body body);

    std::optional<KeyringError> recently_silent() const;
    void note_silence();

    std::chrono::milliseconds call_limit_;
    std::chrono::milliseconds quiet_period_;
    const std::atomic<bool>* give_up_;
    std::atomic<std::chrono::steady_clock::rep> silent_until_{0};
};

}  // namespace torlu::platform
