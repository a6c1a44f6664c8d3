/*
 * Holds the user's sealing keys for one credential operation and gives that operation a copy of
 * the caller's context whose cloud platform seals with the held keys.
 */
#include "cloud/held_keys.h"

#include "cloud/protected_files.h"

namespace torlu::cloud {

// This depends on declaration order: sealer_ is initialized before cloud_ binds to *sealer_.
HeldCredentialKeys::HeldCredentialKeys(const Context& context,
                                       std::unique_ptr<platform::Sealer> sealer)
    : sealer_(std::move(sealer)),
      cloud_{context.cloud->http, *sealer_, context.cloud->random},
      context_(context) {
    // Pointing the copied context at the member cloud_ sends its sealing through the held keys, so
    // context() is valid only while this object lives.
    context_.cloud = &cloud_;
}

std::expected<std::unique_ptr<HeldCredentialKeys>, std::string> hold_credential_keys(
    const Context& context) {
    if (context.cloud == nullptr) {
        return std::unexpected(seal_error_text("no sealing service in this context"));
    }
    auto held = context.cloud->sealer.hold_keys();
    if (!held) {
        return std::unexpected(seal_error_text(held.error()));
    }
    return std::make_unique<HeldCredentialKeys>(context, std::move(*held));
}

}  // namespace torlu::cloud
