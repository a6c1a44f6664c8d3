#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/protected_files.h"
#include "context/context.h"
#include "records/cloud_session.h"
#include "records/json_fwd.h"
#include "records/parsed_json.h"

namespace torlu::cloud {

inline constexpr std::string_view kCredentialInvalid =
    "The saved TORLU cloud credential is invalid";

// The saved session as any JSON value, for status displays: every failure (no file, an
// unreadable or unsealable file, no JSON) is simply no value. The value is freed without asking
// for memory.
std::optional<ParsedJson> read_saved_session(const Context& context);

// The sealed bytes of a session file, as read_protected_file gave them, as a `Session`: the
// unseal error unchanged, or kCredentialInvalid when the plain bytes are no `Session`.
std::expected<Session, std::string> load_saved_session(const Context& context,
                                                       std::string_view sealed);

// The saved session read, unsealed and parsed: "No saved cloud session" without a file, else the
// texts of read_protected_file and load_saved_session unchanged.
std::expected<Session, std::string> load_session_file(const Context& context);

// The sealed bytes of a backup key file: the key text (one JSON string, returned as it is), the
// unseal error unchanged, or kCredentialInvalid (not for good: the bytes did open).
std::expected<std::string, UnsealError> load_backup_key(const Context& context,
                                                        std::string_view sealed);

// The name part of a tenant's backup key file: base64url of the SHA-256 of the tenant id.
std::string backup_key_name(std::string_view tenant_id);
// opaque-{backup_key_name}.dpapi in the credential folder.
std::filesystem::path backup_key_path(const Context& context, std::string_view tenant_id);
// Moves the tenant's backup key file, one that no key of this user opens, to the first free name
// opaque-{backup_key_name}.unopened-{n}.dpapi beside it: never read as the tenant's key, and
// kept (nothing deletes it) should the key that sealed it come back. The caller holds the
// credential lock. Error: "Could not prepare the local backup key".
std::expected<void, std::string> set_aside_backup_key(const Context& context,
                                                      std::string_view tenant_id);

// Seals `plain` and writes it to `target` through write_protected_file; the errors of both are
// returned unchanged. The caller holds the credential lock.
std::expected<void, std::string> write_sealed_file(const Context& context,
                                                   const std::filesystem::path& target,
                                                   std::string_view plain);

}  // namespace torlu::cloud
