#pragma once

#include <expected>
#include <memory>
#include <string>

#include "context/context.h"
#include "platform/cloud_platform.h"
#include "platform/sealer.h"

namespace torlu::cloud {

// The user's keys held for one credential operation that spends what it cannot take back (a
// one-time code, a refresh token) before it seals what it gets for it. Taken before the request,
// so that a key store that cannot give a key stops the operation while nothing is spent, and one
// that is locked while the answer is in flight does not keep the answer from being sealed.
class HeldCredentialKeys {
  public:
    HeldCredentialKeys(const Context& context, std::unique_ptr<platform::Sealer> sealer);
    HeldCredentialKeys(const HeldCredentialKeys&) = delete;
    HeldCredentialKeys& operator=(const HeldCredentialKeys&) = delete;

    // The operation's context, sealing and unsealing with the held keys.
    Context& context() { return context_; }

  private:
    std::unique_ptr<platform::Sealer> sealer_;
    platform::CloudPlatform cloud_;
    Context context_;
};

// Errors are dpapi_protect's: the sentence for a key out of reach, else the sealing failure.
std::expected<std::unique_ptr<HeldCredentialKeys>, std::string> hold_credential_keys(
    const Context& context);

}  // namespace torlu::cloud
