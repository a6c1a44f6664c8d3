/*
 * Turns the sealed credential files into values. Reading a session goes read_protected_file, then
 * dpapi_unprotect, then a JSON or Session parse; writing seals with dpapi_protect and then calls
 * write_protected_file. Each tenant's backup key lies beside the session under a name derived from
 * a SHA-256 of the tenant id, and a key file that no key of this user opens is renamed aside
 * rather than deleted. These functions keep no state, and callers hold the credential lock where
 * it is needed.
 */
#include "cloud/saved_session.h"

#include "cloud/cloud_request.h"
#include "cloud/protected_files.h"
#include "platform/base64.h"
#include "platform/sha256.h"
#include "records/json.h"
#include "records/strict_json.h"
#include "store/database.h"

namespace torlu::cloud {

std::optional<ParsedJson> read_saved_session(const Context& context) {
    auto sealed = read_protected_file(session_file_path(context));
    // A read error and a missing file both end here as no value, as status displays want.
    if (!sealed || !*sealed) {
        return std::nullopt;
    }
    auto plain = dpapi_unprotect(context, **sealed);
    if (!plain) {
        return std::nullopt;
    }
    return parse_json_value(*plain);
}

std::expected<Session, std::string> load_saved_session(const Context& context,
                                                       std::string_view sealed) {
    auto plain = dpapi_unprotect(context, sealed);
    if (!plain) {
        return std::unexpected(plain.error());
    }
    auto session = deserialize_session(*plain);
    if (!session) {
        return std::unexpected(std::string(kCredentialInvalid));
    }
    return std::move(*session);
}

std::expected<Session, std::string> load_session_file(const Context& context) {
    auto sealed = read_protected_file(session_file_path(context));
    if (!sealed) {
        return std::unexpected(sealed.error());
    }
    if (!*sealed) {
        return std::unexpected("No saved cloud session");
    }
    return load_saved_session(context, **sealed);
}

std::expected<std::string, UnsealError> load_backup_key(const Context& context,
                                                        std::string_view sealed) {
    auto plain = unseal_credential(context, sealed);
    if (!plain) {
        return std::unexpected(std::move(plain.error()));
    }
    auto value = parse_strict_json(*plain);
    // The unsealed bytes must parse strictly as a bare JSON string. An object or a number that did
    // unseal is invalid, with for_good left false.
    if (!value || !value->json().is_string()) {
        return std::unexpected(UnsealError{std::string(kCredentialInvalid)});
    }
    return value->json().get<std::string>();
}

std::string backup_key_name(std::string_view tenant_id) {
    // Hashing gives a name of fixed form for any tenant id whatever its characters, and base64url
    // keeps '/' and '+' out of the file name.
    return platform::base64url_encode(platform::sha256(tenant_id));
}

std::filesystem::path backup_key_path(const Context& context, std::string_view tenant_id) {
    return context.database.database_folder() / ("opaque-" + backup_key_name(tenant_id) + ".dpapi");
}

std::expected<void, std::string> set_aside_backup_key(const Context& context,
                                                      std::string_view tenant_id) {
    constexpr int kMostSetAside = 1000;
    const std::filesystem::path file = backup_key_path(context, tenant_id);
    const std::string stem = "opaque-" + backup_key_name(tenant_id) + ".unopened-";
    // Tries the numbered names in turn. With .unopened-1 and .unopened-2 present, the file goes to
    // .unopened-3; once all 1000 names are taken, the error is returned.
    for (int number = 1; number <= kMostSetAside; ++number) {
        const std::filesystem::path aside =
            file.parent_path() / (stem + std::to_string(number) + ".dpapi");
        std::error_code error;
        // Any status but not_found, including a folder or a link, marks the name as taken.
        if (std::filesystem::symlink_status(aside, error).type() !=
            std::filesystem::file_type::not_found) {
            continue;
        }
        std::filesystem::rename(file, aside, error);
        // A failed rename ends the search at once instead of trying the next number.
        if (error) {
            break;
        }
        return {};
    }
    return std::unexpected("Could not prepare the local backup key");
}

std::expected<void, std::string> write_sealed_file(const Context& context,
                                                   const std::filesystem::path& target,
                                                   std::string_view plain) {
    // Sealing comes first, so a sealing failure never touches the target.
    auto sealed = dpapi_protect(context, plain);
    if (!sealed) {
        return std::unexpected(sealed.error());
    }
    return write_protected_file(target, *sealed);
}

}  // namespace torlu::cloud
