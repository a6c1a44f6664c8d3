#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace torlu::platform {

enum class SealFailure {
    // The system failed, or would not open the bytes without saying whether they are at fault:
    // `text` says what, in the system's terms. Nothing is known to be lost; a later try may do.
    Failed,
    // Every key the user has was tried and none opens the bytes (damaged, cut or foreign bytes,
    // or another key's): they will not open for this user, though no keyring is known to have
    // lost a key.
    NoKeyOpens,
    // The user's key could not be reached just now (a locked or silent keyring): the bytes were
    // not looked at, and `text` is a sentence for the user that says what to do.
    KeyOutOfReach,
    // No key the user has opens the bytes, and the keyring lost a key the user had: the bytes
    // were most likely sealed under that key and will not open again on this machine.
    KeyRemoved,
};

struct SealError {
    SealError(std::string description, SealFailure kind = SealFailure::Failed)
        : text(std::move(description)), failure(kind) {}
    SealError(const char* description) : text(description) {}

    std::string text;
    SealFailure failure = SealFailure::Failed;
};

// Seals bytes for the current user of this machine, so that only that user can unseal them.
// Error texts describe what failed in the system's own terms; callers choose what to show.
class Sealer {
  public:
    virtual ~Sealer() = default;
    virtual std::expected<std::string, SealError> seal(std::string_view plain) = 0;
    // Fails for damaged, cut or foreign bytes and for bytes sealed under another key; only a
    // sealer that can tell them from a passing failure says NoKeyOpens or KeyRemoved.
    virtual std::expected<std::string, SealError> unseal(std::string_view sealed) = 0;

    // A sealer that keeps the user's keys as they are now, for one operation that spends
    // something it cannot take back (a one-time code, a refresh token) before it seals: what it
    // seals and unseals then no longer depends on the key store staying readable. Fails as
    // `seal` fails when no sealing key can be had now. Where the system holds the key for the
    // user throughout (the default), the hold is this sealer itself.
    virtual std::expected<std::unique_ptr<Sealer>, SealError> hold_keys();
};

}  // namespace torlu::platform
