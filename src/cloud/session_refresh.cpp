#include "cloud/session_refresh.h"

#include "cloud/cloud_request.h"
#include "cloud/fail.h"
#include "cloud/held_keys.h"
#include "cloud/lasting_credential_lock.h"
#include "cloud/protected_files.h"
#include "cloud/saved_session.h"
#include "cloud/service_url.h"
#include "cloud/session_expiry.h"
#include "cloud/tokens.h"
#include "records/json.h"

namespace torlu::cloud {
namespace {

constexpr std::string_view kSessionExpired = "Your TORLU session expired. Sign in again.";
constexpr std::string_view kInvalidRefresh = "TORLU returned an invalid refreshed session";

bool complete(const RefreshedSession& refreshed) {
    return is_opaque_token(refreshed.refresh_token) && !refreshed.token.empty() &&
           refreshed.expires_in >= 1 && refreshed.expires_in <= kLongestLifetime;
}

}  // namespace

std::expected<void, std::string> refresh_session(const Context& context, bool force) {
    // Held through a network request: a logout asked meanwhile waits for the refresh to end.
    const HeldHere counted(context.state);
    auto lock = lock_cloud_credentials(context);
    if (!lock) {
        return std::unexpected(lock.error());
    }
    auto session = load_session_file(context);
    if (!session) {
        return std::unexpected(session.error());
    }
    if (!force && !is_due_for_refresh(session->expires_at, unix_now(context.clock))) {
        return {};
    }
    if (!is_opaque_token(session->refresh_token)) {
        return fail(kSessionExpired);
    }
    // The service spends the saved refresh token on the request: a keyring that cannot give a
    // key now must stop the refresh before it, and the new pair is sealed with the keys held.
    auto held = hold_credential_keys(context);
    if (!held) {
        return std::unexpected(held.error());
    }
    auto base = session_base_url(context.env, session->cloud_url);
    if (!base) {
        return std::unexpected(base.error());
    }
    auto client = build_cloud_client(context);
    if (!client) {
        return std::unexpected(client.error());
    }
    auto endpoint = resolve_endpoint(*base, "/auth/refresh");
    if (!endpoint) {
        return fail("Invalid TORLU refresh URL");
    }
    OrderedJson body = OrderedJson::object();
    body["refresh_token"] = session->refresh_token;
    auto response = (*client)->send(cloud_request("POST", *endpoint, body));
    if (stopped_at_quit(response)) {
        return fail(kRequestStoppedAtQuit);
    }
    if (!response) {
        return fail("Could not refresh the TORLU session");
    }
    // The status decides before the body: a refusal whose body broke off is still a refusal.
    if (response->status == 401) {
        return fail(kSessionExpired);
    }
    if (response->status < 200 || response->status > 299) {
        return fail("TORLU session refresh is unavailable");
    }
    if (response->body_cut) {
        return fail("Could not refresh the TORLU session");
    }
    auto refreshed = response->body_over_limit
                         ? json_decode::Result<RefreshedSession>(std::unexpected("too large"))
                         : deserialize_refreshed_session(response->body);
    if (!refreshed) {
        return fail(kInvalidRefresh);
    }
    if (!complete(*refreshed)) {
        return fail("TORLU returned incomplete refreshed credentials");
    }
    session->token = refreshed->token;
    session->refresh_token = refreshed->refresh_token;
    session->sealed_at = unix_now(context.clock);
    session->expires_at = expiry_after(session->sealed_at, refreshed->expires_in);
    auto sealed = dpapi_protect((*held)->context(), serialize_session(*session));
    if (!sealed) {
        return std::unexpected(sealed.error());
    }
    // A session too large for the reader would be written once and never read back.
    if (!fits_credential_file(*sealed)) {
        return fail(kInvalidRefresh);
    }
    return write_protected_file(session_file_path(context), *sealed);
}

}  // namespace torlu::cloud
