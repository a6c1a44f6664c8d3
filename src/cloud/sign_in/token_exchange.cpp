#include "cloud/sign_in/token_exchange.h"

#include "cloud/cloud_request.h"
#include "cloud/fail.h"
#include "cloud/held_keys.h"
#include "cloud/lasting_credential_lock.h"
#include "cloud/protected_files.h"
#include "cloud/saved_session.h"
#include "cloud/service_url.h"
#include "cloud/session_expiry.h"
#include "cloud/tokens.h"
#include "platform/base64.h"
#include "platform/os_version.h"
#include "platform/private_file.h"
#include "records/json.h"
#include "store/database.h"
#include "store/settings_row.h"
#include "store/transaction.h"

namespace torlu::cloud {
namespace {

constexpr std::string_view kReplaced = "A newer TORLU sign-in replaced this request. Try again.";
constexpr std::string_view kInvalidSession = "TORLU returned an invalid session";

// Bound parameters only: the e-mail and the tenant come from the service.
constexpr std::string_view kNameAccount =
    "UPDATE user_settings SET sync_mode = 'pro_cloud', account_email = ?1, tenant_id = ?2, "
    "updated_at = ?3 WHERE id = 1";

std::string refusal_text(long status) {
    switch (status) {
        case 400:
        case 401:
            return "This pairing code is invalid, expired, or already used.";
        case 403:
            return "This account cannot pair a device.";
        case 429:
            return "Too many pairing attempts. Wait before trying again.";
        default:
            return "TORLU cloud pairing is unavailable. Try again.";
    }
}

bool complete(const Session& session) {
    return is_opaque_token(session.refresh_token) && !session.token.empty() &&
           !session.tenant_id.empty() && !session.hkdf_salt.empty() && session.expires_in >= 1 &&
           session.expires_in <= kLongestLifetime &&
           (!session.tenant_sync_key || !is_malformed_sync_key(*session.tenant_sync_key));
}

// A signed-in device keeps its id across sign-ins.
std::expected<std::string, std::string> device_id_for(const Context& context,
                                                      const std::optional<Session>& previous) {
    if (previous && !previous->device_id.empty()) {
        return previous->device_id;
    }
    auto bytes = random_secret(context);
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    return "torlu-" + platform::base64url_encode(*bytes);
}

OrderedJson body_of(const SignInProof& proof) {
    OrderedJson body = OrderedJson::object();
    for (const auto& [key, value] : proof) {
        body[key] = value;
    }
    return body;
}

// Sends the body to /auth/token and reads the session it answers, checked.
std::expected<Session, std::string> request_session(const Context& context, const Url& base,
                                                    const SignInProof& proof) {
    auto client = build_cloud_client(context);
    if (!client) {
        return std::unexpected(client.error());
    }
    auto endpoint = resolve_endpoint(base, "/auth/token");
    if (!endpoint) {
        return fail("Invalid TORLU token URL");
    }
    auto response = (*client)->send(cloud_request("POST", *endpoint, body_of(proof)));
    if (stopped_at_quit(response)) {
        return fail(kSignInStoppedAtQuit);
    }
    if (!response) {
        return fail("Could not contact TORLU. Check your connection and try again.");
    }
    if (response->status < 200 || response->status > 299) {
        return std::unexpected(refusal_text(response->status));
    }
    // A body that broke off after the status is an answer that could not be read.
    if (response->body_over_limit || response->body_cut) {
        return fail(kInvalidSession);
    }
    auto session = deserialize_session(response->body);
    if (!session) {
        return fail(kInvalidSession);
    }
    if (!complete(*session)) {
        return fail("TORLU returned incomplete pairing credentials");
    }
    return std::move(*session);
}

struct BackupKey {
    std::string key;
    bool in_its_file = false;
    // The tenant's file holds a key that no key of this user opens; it is set aside for the new
    // one.
    bool replaces_unopened_file = false;
};

// A key for a tenant without a readable key file: the previous session's for the same tenant,
// else a new one, as on a new device.
std::expected<BackupKey, std::string> backup_key_without_file(
    const Context& context, const std::string& tenant_id, const std::optional<Session>& previous) {
    if (auto reused = reuse_previous_session(previous, tenant_id)) {
        return BackupKey{reused->opaque_key};
    }
    auto bytes = random_secret(context);
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    return BackupKey{platform::base64_encode(*bytes)};
}

// The tenant's local backup key: the one in its file, else the previous session's for the same
// tenant, else a new one. A key not yet in its file is written there once the session it goes
// with is known to fit (store_backup_key). The file is never deleted, so every sign-in to the
// tenant on this account finds the same key; one that no key opens is set aside, so that a lost
// keyring key does not lock the user out of the tenant.
std::expected<BackupKey, std::string> find_backup_key(const Context& context,
                                                      const std::string& tenant_id,
                                                      const std::optional<Session>& previous) {
    auto stored = read_protected_file(backup_key_path(context, tenant_id));
    if (!stored) {
        return std::unexpected(stored.error());
    }
    if (!*stored) {
        return backup_key_without_file(context, tenant_id, previous);
    }
    auto key = load_backup_key(context, **stored);
    if (key) {
        return BackupKey{std::move(*key), true};
    }
    // Only what is known never to open again (no key of this user opens it: damaged, or sealed
    // under a key the keyring lost) is set aside; a key out of reach just now, or a system that
    // cannot say why it failed, may still open it later.
    if (!key.error().for_good) {
        return std::unexpected(std::move(key.error().text));
    }
    auto fresh = backup_key_without_file(context, tenant_id, previous);
    if (fresh) {
        fresh->replaces_unopened_file = true;
    }
    return fresh;
}

std::expected<void, std::string> store_backup_key(const Context& context,
                                                  const std::string& tenant_id,
                                                  const BackupKey& backup) {
    if (backup.in_its_file) {
        return {};
    }
    if (backup.replaces_unopened_file) {
        if (auto aside = set_aside_backup_key(context, tenant_id); !aside) {
            return std::unexpected(aside.error());
        }
    }
    return write_sealed_file(context, backup_key_path(context, tenant_id),
                             to_compact_text(Json(backup.key)));
}

store::DbResult<void> name_account(store::Connection& connection, const Session& session,
                                   std::int64_t now) {
    auto statement = connection.prepare(kNameAccount);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    for (auto bound :
         {statement->bind(1, std::string_view(session.email)),
          statement->bind(2, std::string_view(session.tenant_id)), statement->bind(3, now)}) {
        if (!bound) {
            return std::unexpected(bound.error());
        }
    }
    auto ran = statement->run();
    if (!ran) {
        return std::unexpected(ran.error());
    }
    return {};
}

// The settings row and the session file change together: the row is updated inside a
// transaction that commits only once the file is in place, and a failed commit puts the earlier
// file back.
std::expected<void, std::string> store_signed_in(Context& context, const Session& session,
                                                 const std::string& sealed,
                                                 const std::optional<std::string>& earlier_file) {
    auto connection = context.database.open();
    if (!connection) {
        return std::unexpected(connection.error());
    }
    store::Transaction transaction(*connection);
    if (auto begun = transaction.begin(); !begun) {
        return std::unexpected(begun.error());
    }
    if (auto named = name_account(*connection, session, session.sealed_at); !named) {
        return std::unexpected(named.error());
    }
    const auto path = session_file_path(context);
    if (auto written = write_protected_file(path, sealed); !written) {
        return std::unexpected(written.error());
    }
    if (auto committed = transaction.commit(); !committed) {
        if (earlier_file) {
            (void)write_protected_file(path, *earlier_file);
        } else {
            (void)platform::remove_file_if_present(path);
        }
        return std::unexpected(committed.error());
    }
    return {};
}

// The exchange once the keys are held: everything from the device id to the stored sign-in.
std::expected<UserSettings, std::string> exchange_with_keys(
    Context& context, SignInProof& proof, const std::optional<std::string>& earlier_file) {
    std::optional<Session> previous;
    if (earlier_file) {
        // A session that no longer opens is simply not carried over.
        if (auto loaded = load_saved_session(context, *earlier_file)) {
            previous = std::move(*loaded);
        }
    }
    auto device_id = device_id_for(context, previous);
    if (!device_id) {
        return std::unexpected(device_id.error());
    }
    auto settings = store::get_settings(context);
    if (!settings) {
        return std::unexpected(settings.error());
    }
    proof.insert_or_assign("device_id", *device_id);
    proof.insert_or_assign("device_name", settings->deviceName);
    proof.insert_or_assign("os_version", platform::os_version_name());
    proof.insert_or_assign("client_version", std::string(kClientVersion));
    auto base = cloud_base_url(context.env);
    if (!base) {
        return std::unexpected(base.error());
    }
    auto session = request_session(context, *base, proof);
    if (!session) {
        return std::unexpected(session.error());
    }
    session->device_id = *device_id;
    session->cloud_url = base->href();
    session->sealed_at = unix_now(context.clock);
    session->expires_at = expiry_after(session->sealed_at, session->expires_in);
    auto backup = find_backup_key(context, session->tenant_id, previous);
    if (!backup) {
        return std::unexpected(backup.error());
    }
    session->opaque_key = backup->key;
    auto sealed = dpapi_protect(context, serialize_session(*session));
    if (!sealed) {
        return std::unexpected(sealed.error());
    }
    // A session too large for the reader would sign in once and never read back.
    if (!fits_credential_file(*sealed)) {
        return fail(kInvalidSession);
    }
    if (auto stored = store_backup_key(context, session->tenant_id, *backup); !stored) {
        return std::unexpected(stored.error());
    }
    // The network's part is done; the writes take their turn among the application's changes.
    std::expected<void, std::string> stored;
    if (auto ran = run_in_turn(
            context.changes,
            [&] { stored = store_signed_in(context, *session, *sealed, earlier_file); });
        !ran) {
        return std::unexpected(ran.error());
    }
    if (!stored) {
        return std::unexpected(stored.error());
    }
    // Whether a browser sign-in or a pairing code got here, no pending sign-in is left.
    (void)platform::remove_file_if_present(pending_login_path(context));
    return store::get_settings(context);
}

}  // namespace

bool is_malformed_sync_key(std::string_view text) {
    auto decoded = platform::base64_decode(text);
    return !decoded || decoded->size() != 32;
}

std::optional<Session> reuse_previous_session(const std::optional<Session>& previous,
                                              std::string_view tenant_id) {
    if (previous && previous->tenant_id == tenant_id && !previous->opaque_key.empty()) {
        return previous;
    }
    return std::nullopt;
}

std::expected<UserSettings, std::string> exchange_session_token(
    Context& context, SignInProof proof, const std::optional<std::string>& pending_sealed) {
    // A logout asked meanwhile waits for this exchange to end, however long the service takes
    // within its bound.
    const HeldHere counted(context.state);
    auto lock = lock_cloud_credentials(context);
    if (!lock) {
        return std::unexpected(lock.error());
    }
    if (pending_sealed) {
        auto pending_now = read_protected_file(pending_login_path(context));
        if (!pending_now) {
            return std::unexpected(pending_now.error());
        }
        if (*pending_now != *pending_sealed) {
            return fail(kReplaced);
        }
    }
    auto earlier_file = read_protected_file(session_file_path(context));
    if (!earlier_file) {
        return std::unexpected(earlier_file.error());
    }
    // The service spends the proof on the request: a keyring that cannot give a key now must
    // stop the exchange before it, not after; from here on the keys are held.
    auto held = hold_credential_keys(context);
    if (!held) {
        return std::unexpected(held.error());
    }
    return exchange_with_keys((*held)->context(), proof, *earlier_file);
}

}  // namespace torlu::cloud
