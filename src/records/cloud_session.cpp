/*
 * Reads and writes three session records as JSON through per-record field tables instead of
 * per-field code. Each table entry pairs a key with a reader that fills one member and a writer
 * that turns it back into JSON. read_record parses strictly and sends an object to read_object,
 * matched by key, or an array to read_array, matched by position; write_record always emits an
 * object holding every field of the table. session_field_visitor maps a key to its table index, so
 * the order of kSessionFields fixes which SessionField each key yields.
 */
#include "records/cloud_session.h"

#include <array>

#include "records/json.h"
#include "records/strict_json.h"

namespace torlu {
namespace {

using json_decode::assign;
using json_decode::Result;

// One field of a record: its key, whether reading needs it, how its value is read into the
// record (an empty text means it was read) and how it is written.
template <typename Record>
struct Field {
    std::string_view key;
    bool required;
    // Returns empty text on success and the error text otherwise; read_object and read_array stop
    // at the first non-empty result.
    std::string (*read)(const OrderedJson&, Record&);
    OrderedJson (*write)(const Record&);
};

OrderedJson json_of(const std::string& text) {
    return OrderedJson(text);
}

OrderedJson json_of(std::int64_t number) {
    return OrderedJson(number);
}

// An absent text is written as null, so that its key is always there.
OrderedJson json_of(const std::optional<std::string>& text) {
    return text ? OrderedJson(*text) : OrderedJson();
}

// One table entry: the member's name is its key, `reader` the json_decode reader of its type.
#define TORLU_FIELD(Record, member, required, reader)                                 \
    Field<Record> {                                                                   \
#member, required,                                                                  \
            [](const OrderedJson& v, Record& r) { return assign(json_decode::reader(v), r.member); }, \
            [](const Record& r) { return json_of(r.member); } \
    }

// Only token and tenant_id are required; any other absent key keeps what default construction of
// Session gives it. An entry's index is the SessionField that session_field_visitor answers for
// its key, so reordering entries changes those answers.
const std::array<Field<Session>, 12> kSessionFields = {{
    TORLU_FIELD(Session, token, true, read_string),
    TORLU_FIELD(Session, tenant_id, true, read_string),
    TORLU_FIELD(Session, email, false, read_string),
    TORLU_FIELD(Session, refresh_token, false, read_string),
    TORLU_FIELD(Session, expires_in, false, read_i64),
    TORLU_FIELD(Session, expires_at, false, read_i64),
    TORLU_FIELD(Session, hkdf_salt, false, read_string),
    TORLU_FIELD(Session, tenant_sync_key, false, read_optional_string),
    TORLU_FIELD(Session, opaque_key, false, read_string),
    TORLU_FIELD(Session, device_id, false, read_string),
    TORLU_FIELD(Session, cloud_url, false, read_string),
    TORLU_FIELD(Session, sealed_at, false, read_i64),
}};

// Every field is required, in the object form and the array form alike.
const std::array<Field<PendingLogin>, 3> kPendingLoginFields = {{
    TORLU_FIELD(PendingLogin, state, true, read_string),
    TORLU_FIELD(PendingLogin, verifier, true, read_string),
    TORLU_FIELD(PendingLogin, expires_at, true, read_i64),
}};

const std::array<Field<RefreshedSession>, 3> kRefreshedSessionFields = {{
    TORLU_FIELD(RefreshedSession, token, true, read_string),
    TORLU_FIELD(RefreshedSession, refresh_token, true, read_string),
    TORLU_FIELD(RefreshedSession, expires_in, true, read_i64),
}};

#undef TORLU_FIELD

template <typename Record, std::size_t N>
Result<Record> read_object(const OrderedJson& object, const std::array<Field<Record>, N>& fields) {
    Record record;
    // Marks which table entries were read, both to refuse a key given twice and to find required
    // keys never given.
    std::array<bool, N> seen{};
    for (const auto& [key, value] : object_entries(object)) {
        // A linear scan per key; a key absent from the table matches nothing and is skipped
        // without error.
        for (std::size_t i = 0; i < N; ++i) {
            if (key != fields[i].key) {
                continue;
            }
            // Checked before reading, so a second occurrence of a key fails even when its value is
            // valid.
            if (seen[i]) {
                return std::unexpected(json_decode::duplicate_field(key));
            }
            if (auto error = fields[i].read(value, record); !error.empty()) {
                return std::unexpected(error);
            }
            seen[i] = true;
            break;
        }
    }
    // Runs only after every key was read, so {"token":"a"} for a Session fails here, naming
    // tenant_id.
    for (std::size_t i = 0; i < N; ++i) {
        if (fields[i].required && !seen[i]) {
            return std::unexpected(json_decode::missing_field(fields[i].key));
        }
    }
    return record;
}

template <typename Record, std::size_t N>
Result<Record> read_array(const OrderedJson& array, const std::array<Field<Record>, N>& fields,
                          std::string_view expected) {
    Record record;
    // Element i fills field i. A short array passes when the first missing position is optional:
    // two strings fill a Session's token and tenant_id and stop, while a two-element PendingLogin
    // array fails at position 2.
    for (std::size_t i = 0; i < N; ++i) {
        if (i >= array.size()) {
            if (fields[i].required) {
                return std::unexpected(json_decode::invalid_length(i, expected));
            }
            break;
        }
        if (auto error = fields[i].read(array[i], record); !error.empty()) {
            return std::unexpected(error);
        }
    }
    // Tested after all N fields were filled, so a four-element PendingLogin array is refused with
    // length 4.
    if (array.size() > N) {
        return std::unexpected(
            json_decode::invalid_length(array.size(), "fewer elements in array"));
    }
    return record;
}

template <typename Record, std::size_t N>
Result<Record> read_record(std::string_view json, const std::array<Field<Record>, N>& fields,
                           std::string_view name) {
    // A parse failure passes through with the parser's own error text.
    auto parsed = parse_strict_json(json);
    if (!parsed) {
        return std::unexpected(parsed.error());
    }
    const OrderedJson& value = parsed->json();
    if (value.is_object()) {
        return read_object(value, fields);
    }
    if (value.is_array()) {
        // The expected text, e.g. "struct PendingLogin with 3 elements", goes into the error for
        // an array that is too short.
        return read_array(value, fields,
                          std::string(name) + " with " + std::to_string(N) + " elements");
    }
    // Anything other than an object or an array, such as a string or null, is a type error naming
    // the record.
    return std::unexpected(json_decode::invalid_type(value, name));
}

template <typename Record, std::size_t N>
std::string write_record(const Record& record, const std::array<Field<Record>, N>& fields) {
    // Every field is written, absent optional text as null, so the output always carries the full
    // key set of the table.
    OrderedJson out = OrderedJson::object();
    for (const auto& field : fields) {
        out[std::string(field.key)] = field.write(record);
    }
    return to_compact_text(out);
}

}  // namespace

std::string serialize_session(const Session& session) {
    return write_record(session, kSessionFields);
}

std::string serialize_pending_login(const PendingLogin& pending) {
    return write_record(pending, kPendingLoginFields);
}

Result<Session> deserialize_session(std::string_view json) {
    return read_record(json, kSessionFields, "struct Session");
}

Result<PendingLogin> deserialize_pending_login(std::string_view json) {
    return read_record(json, kPendingLoginFields, "struct PendingLogin");
}

Result<RefreshedSession> deserialize_refreshed_session(std::string_view json) {
    return read_record(json, kRefreshedSessionFields, "struct RefreshedSession");
}

// Exact, case-sensitive match: "email" gives index 2, and any key not in the table gives
// SessionField::Unknown.
SessionField session_field_visitor(std::string_view key) {
    for (std::size_t i = 0; i < kSessionFields.size(); ++i) {
        if (key == kSessionFields[i].key) {
            return static_cast<SessionField>(i);
        }
    }
    return SessionField::Unknown;
}

}  // namespace torlu
