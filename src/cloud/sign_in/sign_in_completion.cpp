/*
 * Completes a sign-in by either proof: a callback link is matched against the sealed pending
 * sign-in, whose verifier goes with the code, while a pairing code goes alone; both end in the
 * same token exchange.
 */
#include "cloud/sign_in/sign_in_completion.h"

#include "cloud/fail.h"
#include "cloud/protected_files.h"
#include "cloud/service_url.h"
#include "cloud/sign_in/callback_link.h"
#include "cloud/sign_in/pairing_code.h"
#include "cloud/sign_in/token_exchange.h"
#include "records/cloud_session.h"

namespace torlu::cloud {

std::expected<UserSettings, std::string> accept_auth_callback(Context& context,
                                                              std::string_view link) {
    auto proof = read_callback_link(link);
    if (!proof) {
        return std::unexpected(proof.error());
    }
    auto sealed = read_protected_file(pending_login_path(context));
    if (!sealed) {
        return std::unexpected(sealed.error());
    }
    // No pending file at all means no browser sign-in was started here.
    if (!*sealed) {
        return fail("Start sign-in from TORLU Desktop first");
    }
    auto plain = dpapi_unprotect(context, **sealed);
    if (!plain) {
        return std::unexpected(plain.error());
    }
    auto pending = deserialize_pending_login(*plain);
    if (!pending) {
        return fail("The saved TORLU cloud credential is invalid");
    }
    // A link arriving at exactly expires_at already counts as lapsed; a wrong state gets the same
    // answer as a lapsed one.
    if (unix_now(context.clock) >= pending->expires_at || proof->state != pending->state) {
        return fail("This sign-in is expired or was started on a different device");
    }
    return exchange_session_token(
        context, SignInProof{{"code", proof->code}, {"code_verifier", pending->verifier}}, *sealed);
}

std::expected<UserSettings, std::string> submit_pairing_code(Context& context,
                                                             std::string_view typed) {
    auto code = read_pairing_code(typed);
    if (!code) {
        return std::unexpected(code.error());
    }
    // No sealed pending sign-in accompanies a pairing code.
    return exchange_session_token(context, SignInProof{{"pairing_code", *code}}, std::nullopt);
}

}  // namespace torlu::cloud
