#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/json_decode.h"

namespace torlu {

// The signed-in cloud session, as stored (sealed) and as the token exchange answers it.
struct Session {
    std::string token;
    std::string tenant_id;
    std::string email;
    std::string refresh_token;
    std::int64_t expires_in = 0;
    std::int64_t expires_at = 0;
    std::string hkdf_salt;
    std::optional<std::string> tenant_sync_key;
    std::string opaque_key;
    std::string device_id;
    std::string cloud_url;
    std::int64_t sealed_at = 0;

    bool operator==(const Session&) const = default;
};

// A browser sign-in waiting for its callback.
struct PendingLogin {
    std::string state;
    std::string verifier;
    std::int64_t expires_at = 0;

    bool operator==(const PendingLogin&) const = default;
};

// The service's answer to a session refresh; only ever read.
struct RefreshedSession {
    std::string token;
    std::string refresh_token;
    std::int64_t expires_in = 0;

    bool operator==(const RefreshedSession&) const = default;
};

// Compact JSON, every key in field order; an absent `tenant_sync_key` is written as null.
std::string serialize_session(const Session& session);
std::string serialize_pending_login(const PendingLogin& pending);

// Each reader takes one JSON value (blanks around it allowed): an object with snake_case keys,
// unknown keys skipped and a repeated known key refused, or an array of the values in field
// order. Only `Session` has keys that may be left out. The error is the JSON reader's
// description; callers show fixed texts of their own instead.
json_decode::Result<Session> deserialize_session(std::string_view json);
json_decode::Result<PendingLogin> deserialize_pending_login(std::string_view json);
json_decode::Result<RefreshedSession> deserialize_refreshed_session(std::string_view json);

// The `Session` fields by their exact keys, in field order.
enum class SessionField {
    Token,
    TenantId,
    Email,
    RefreshToken,
    ExpiresIn,
    ExpiresAt,
    HkdfSalt,
    TenantSyncKey,
    OpaqueKey,
    DeviceId,
    CloudUrl,
    SealedAt,
    Unknown,
};
SessionField session_field_visitor(std::string_view key);

}  // namespace torlu
