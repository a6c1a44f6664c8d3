/*
 * Tests the JSON reader and writer for Session, PendingLogin and RefreshedSession records, and the
 * visitor that maps a key to its SessionField. A session goes out through serialize_session as an
 * object with its keys in field order and comes back through deserialize_session. The reader also
 * takes an array of values in field order. The tests pin which inputs it refuses, the error that
 * names the first missing required key, and the defaults that absent keys get. full_session sets
 * every field, so one fixture serves both the object and the array form.
 */
#include "records/cloud_session.h"

#include <gtest/gtest.h>

#include "records/json.h"

namespace torlu {
namespace {

// Every field set, with values that test escaping (a quote in the token), non-ASCII text, a
// negative expires_at and an empty but present sync key; the array at 284 lists these twelve
// values in the same order.
Session full_session() {
    Session s;
    s.token = "tok\"en";
    s.tenant_id = "tenant";
    s.email = "ü@example.com";
    s.refresh_token = "refresh";
    s.expires_in = 900;
    s.expires_at = -5;
    s.hkdf_salt = "salt";
    s.tenant_sync_key = "";
    s.opaque_key = "opaque";
    s.device_id = "torlu-dev";
    s.cloud_url = "https://a.example/";
    s.sealed_at = 1'700'000'000;
    return s;
}

TEST(SessionJson, WritesEveryKeyInOrderCompactlyAndReadsItBack) {
    Session session = full_session();
    // With the sync key reset, the writer emits null for it, as the expected text shows.
    session.tenant_sync_key.reset();
    const std::string text = serialize_session(session);
    EXPECT_EQ(text,
              R"({"token":"tok\"en","tenant_id":"tenant","email":"ü@example.com",)"
              R"("refresh_token":"refresh","expires_in":900,"expires_at":-5,"hkdf_salt":"salt",)"
              R"("tenant_sync_key":null,"opaque_key":"opaque","device_id":"torlu-dev",)"
              R"("cloud_url":"https://a.example/","sealed_at":1700000000})");
    // Whole Sessions are compared, so a reset optional must come back reset and not as an empty
    // string.
    EXPECT_EQ(deserialize_session(text), session);

    session.tenant_sync_key = "";  // present and empty is not absent
    EXPECT_EQ(deserialize_session(serialize_session(session)), session);
}

TEST(SessionJson, ArrayFormReadsValuesInFieldOrder) {
    // Two values fill token and tenant_id, the required fields; every other field keeps the
    // default of a default-built Session, which is why expected is compared whole.
    auto two = deserialize_session(R"(["t","x"])");
    ASSERT_TRUE(two) << two.error();
    Session expected;
    expected.token = "t";
    expected.tenant_id = "x";
    EXPECT_EQ(*two, expected);

    const Session full = full_session();
    auto all = deserialize_session(
        R"(["tok\"en","tenant","ü@example.com","refresh",900,-5,"salt","","opaque","torlu-dev",)"
        R"("https://a.example/",1700000000])");
    ASSERT_TRUE(all) << all.error();
    EXPECT_EQ(*all, full);
}

// `why` is printed with a failed expectation, so the failing case can be told apart from the rest.
struct ReaderCase {
    const char* json;
    bool accepted;
    const char* why;
};

// The rules these cases pin: keys match exactly; unknown keys are skipped only when their value is
// well formed; a repeated key is refused even with an equal value; integers must be plain and
// within int64 (9223372036854775807 is taken, one more is refused); null is taken only for the
// sync key; there must be exactly one value, with only blanks around it and no byte-order mark; an
// array needs two to twelve values.
TEST(SessionJson, ReaderAcceptsAndRefusesByTheRecordsRules) {
    const ReaderCase cases[] = {
        {R"({"token":"t","tenant_id":"x"})", true, "only the required keys"},
        {" \t\r\n{\"token\":\"t\",\"tenant_id\":\"x\"} \n", true, "blanks around the value"},
        {R"({"token":"t","tenant_id":"x","extra":{"deep":[1,{"a":null}]}})", true,
         "unknown key with a nested value"},
        {R"({"token":"t","tenant_id":"x","tenant_sync_key":null})", true, "sync key null"},
        {R"({"token":"t","tenant_id":"x","expires_in":-7})", true, "negative integer"},
        {R"({"token":"t","tenant_id":"x","expires_in":9223372036854775807})", true, "largest i64"},
        {R"({"tenant_id":"x"})", false, "token missing"},
        {R"({"token":"t"})", false, "tenant_id missing"},
        {R"({"Token":"t","tenant_id":"x"})", false, "key case differs: unknown, so token missing"},
        {R"({"token":"t","tenant_id":"x","token":"t"})", false, "repeated key, equal values"},
        {R"({"token":"t","tenant_id":"x","email":"a","email":"b"})", false,
         "repeated optional key"},
        {R"({"token":"t","tenant_id":"x","expires_in":"600"})", false, "integer as string"},
        {R"({"token":"t","tenant_id":"x","expires_in":600.0})", false, "integer with fraction"},
        {R"({"token":"t","tenant_id":"x","expires_in":6e2})", false, "integer with exponent"},
        {R"({"token":"t","tenant_id":"x","expires_in":9223372036854775808})", false, "past i64"},
        {R"({"token":"t","tenant_id":"x","expires_in":null})", false, "null integer"},
        {R"({"token":"t","tenant_id":"x","email":null})", false, "null text"},
        {R"({"token":5,"tenant_id":"x"})", false, "number as text"},
        {R"({"token":"t","tenant_id":"x","tenant_sync_key":5})", false, "sync key of wrong type"},
        {R"({"token":"t","tenant_id":"x","extra":[1,})", false, "unknown key, malformed value"},
        {R"({"token":"t","tenant_id":"x"} {})", false, "a second value"},
        {R"({"token":"t","tenant_id":"x"}x)", false, "a character after the value"},
        {R"(["t"])", false, "array of one"},
        {R"(["t","x","e","r",1,2,"s",null,"o","d","c",3,"more"])", false, "array too long"},
        {R"("text")", false, "a string at the top"},
        {"null", false, "null at the top"},
        {"", false, "nothing"},
        {"\xEF\xBB\xBF{\"token\":\"t\",\"tenant_id\":\"x\"}", false, "byte-order mark"},
    };
    for (const auto& c : cases) {
        auto read = deserialize_session(c.json);
        EXPECT_EQ(read.has_value(), c.accepted) << c.why << ": " << c.json;
    }
}

// Required keys are checked in field order: "{}" names token, not tenant_id, and a pending login
// with state and verifier names expires_at.
TEST(SessionJson, ReaderNamesTheFirstMissingRequiredKey) {
    EXPECT_EQ(deserialize_session("{}").error(), "missing field `token`");
    EXPECT_EQ(deserialize_session(R"({"token":"t"})").error(), "missing field `tenant_id`");
    EXPECT_EQ(deserialize_pending_login(R"({"state":"s","verifier":"v"})").error(),
              "missing field `expires_at`");
}

TEST(SessionJson, AbsentKeysTakeTheirDefaults) {
    // The keys come in reverse field order here, so key order in the object does not matter to the
    // reader.
    auto read = deserialize_session(R"({"tenant_id":"x","token":"t"})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->cloud_url, "");
    EXPECT_EQ(read->expires_at, 0);
    EXPECT_FALSE(read->tenant_sync_key.has_value());
}

// A PendingLogin has no optional keys: an array must hold exactly three values, null is refused
// for expires_at, and a repeated key is refused.
TEST(PendingLoginJson, WritesInOrderAndNeedsEveryKey) {
    const PendingLogin pending{.state = "s", .verifier = "v", .expires_at = 1'700'000'600};
    const std::string text = serialize_pending_login(pending);
    EXPECT_EQ(text, R"({"state":"s","verifier":"v","expires_at":1700000600})");
    EXPECT_EQ(deserialize_pending_login(text), pending);
    EXPECT_EQ(deserialize_pending_login(R"(["s","v",1700000600])"), pending);
    for (const char* refused :
         {R"(["s","v"])", R"(["s","v",1,2])", R"({"state":"s","verifier":"v","expires_at":null})",
          R"({"state":"s","state":"s","verifier":"v","expires_at":1})", R"({"verifier":"v"})"}) {
        EXPECT_FALSE(deserialize_pending_login(refused)) << refused;
    }
}

// Unknown keys such as scope are ignored; the two-value array is refused, so the array form also
// needs all three keys.
TEST(RefreshedSessionJson, NeedsAllThreeKeysAndIgnoresOthers) {
    auto read = deserialize_refreshed_session(
        R"({"token":"a","refresh_token":"b","expires_in":600,"scope":["x"]})");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, (RefreshedSession{.token = "a", .refresh_token = "b", .expires_in = 600}));
    for (const char* refused :
         {R"({"token":"a","refresh_token":"b"})", R"(["a","b"])",
          R"({"token":"a","refresh_token":"b","expires_in":"600"})",
          R"({"token":"a","refresh_token":null,"expires_in":600})", "[]", "42"}) {
        EXPECT_FALSE(deserialize_refreshed_session(refused)) << refused;
    }
}

// Only an exact byte match names a field: a different case, a trailing blank, an empty key, a
// prefix or a longer key all give Unknown.
TEST(SessionFieldVisitor, MatchesKeysExactly) {
    EXPECT_EQ(session_field_visitor("token"), SessionField::Token);
    EXPECT_EQ(session_field_visitor("tenant_sync_key"), SessionField::TenantSyncKey);
    EXPECT_EQ(session_field_visitor("sealed_at"), SessionField::SealedAt);
    for (const char* unknown : {"Token", "token ", "", "sealed_a", "sealed_at_", "tenantId"}) {
        EXPECT_EQ(session_field_visitor(unknown), SessionField::Unknown) << unknown;
    }
}

}  // namespace
}  // namespace torlu
