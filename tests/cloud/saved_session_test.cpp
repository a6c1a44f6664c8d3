/*
 * Tests the sealed store for the saved cloud session and for per-tenant backup keys. A session is
 * serialized, sealed with dpapi_protect and written to the session file, then read back by two
 * readers. load_saved_session is strict: it unseals the given bytes and returns a whole Session or
 * one fixed error text. read_saved_session is lenient: it reads the file and gives back any
 * parsable JSON record, or nothing on any trouble. A parameterized suite runs each sealed record
 * kind against one shared table of trailing bytes.
 */
#include "cloud/saved_session.h"

#include <gtest/gtest.h>

#include <fstream>

#include "cloud/protected_files.h"
#include "records/json.h"
#include "support/cloud_test_context.h"
#include "support/trailing_bytes.h"

namespace torlu::cloud {
namespace {

namespace fs = std::filesystem;

// Shared by the plain tests and the parameterized suite. `context` refers into `t`, so `t` must
// stay declared first, because members are initialized in declaration order.
struct SavedSessionTest : ::testing::Test {
    testing::CloudTestContext t;
    const Context& context = t.context;

    // Gives the exact sealed bytes the readers expect, so each case tests the reader on its
    // plaintext alone.
    std::string sealed(std::string_view plain) { return *dpapi_protect(context, plain); }
};

TEST_F(SavedSessionTest, WrittenSessionsReadBackWithEveryValue) {
    Session session = t.fresh_session();
    // Both values are set so the round trip covers fields beyond what the fresh session fills in.
    session.tenant_sync_key = "c3luYw==";
    session.cloud_url = "https://cloud.example/";
    t.save_session(session);
    EXPECT_EQ(t.saved_session(), session);
    // Once reset, the key is still written out: `at` would throw on a missing member, so the check
    // below shows it is stored as JSON null, not left out.
    session.tenant_sync_key.reset();
    t.save_session(session);
    EXPECT_EQ(t.saved_session(), session);
    EXPECT_EQ(read_saved_session(context).value().json().at("tenant_sync_key"), nullptr);
}

TEST_F(SavedSessionTest, StrictReaderGivesTheFixedTexts) {
    // Unknown extra members such as new_key are accepted. A missing token or tenant_id, a repeated
    // key and non-JSON all give the same invalid text.
    const struct {
        std::string plain;
        const char* outcome;  // empty: read
    } cases[] = {
        {R"({"token":"t","tenant_id":"x","new_key":[1]})", ""},
        {R"({"token":"t","tenant_id":"x"})", ""},
        {R"({"tenant_id":"x"})", "The saved TORLU cloud credential is invalid"},
        {R"({"token":"t"})", "The saved TORLU cloud credential is invalid"},
        {R"({"token":"t","tenant_id":"x","token":"t"})",
         "The saved TORLU cloud credential is invalid"},
        {"not json", "The saved TORLU cloud credential is invalid"},
    };
    for (const auto& c : cases) {
        auto loaded = load_saved_session(context, sealed(c.plain));
        // Success is mapped to "" so one comparison covers both outcomes; the plaintext is
        // streamed to name a failing case.
        EXPECT_EQ(loaded ? "" : loaded.error(), c.outcome) << c.plain;
    }
    // Bytes that were never sealed fail while unsealing, before any parsing, with a separate text.
    EXPECT_EQ(load_saved_session(context, "foreign bytes").error(), kUnsealFailed);
}

// The lenient reader reports absence instead of an error for a missing file, broken JSON,
// unsealable bytes and a folder in the file's place.
TEST_F(SavedSessionTest, LenientReaderNeverFails) {
    EXPECT_FALSE(read_saved_session(context)) << "no file";
    const fs::path path = session_file_path(context);
    // An array is no session, yet it comes back as is: this reader only checks that the plaintext
    // parses.
    ASSERT_TRUE(write_protected_file(path, sealed(R"(["any","json",1])")));
    EXPECT_EQ(read_saved_session(context).value().json(),
              OrderedJson::parse(R"(["any","json",1])"));
    ASSERT_TRUE(write_protected_file(path, sealed("{broken")));
    EXPECT_FALSE(read_saved_session(context));
    // Written unsealed, so unsealing fails.
    ASSERT_TRUE(write_protected_file(path, "sealed under another key"));
    EXPECT_FALSE(read_saved_session(context));
    fs::remove(path);
    // Making path/x turns the session path itself into a folder, so the read fails at the file
    // level.
    fs::create_directories(path / "x");
    EXPECT_FALSE(read_saved_session(context));
}

TEST_F(SavedSessionTest, SessionFileTextsForMissingAndUnreadableFiles) {
    // The file loader tells a missing file apart from one that exists but cannot be read.
    EXPECT_EQ(load_session_file(context).error(), "No saved cloud session");
    fs::create_directories(session_file_path(context) / "x");
    EXPECT_EQ(load_session_file(context).error(), kSessionUnreadable);
}

TEST_F(SavedSessionTest, BackupKeysAreOneJsonStringInAFilePerTenant) {
    // The sealed plaintext is a JSON string literal with its quotes; the loader returns the text
    // inside them.
    EXPECT_EQ(load_backup_key(context, sealed(R"("q83vEjRWeJCrze8SNFZ4kKvN7xI0VniQq83vEjRWeJA=")")),
              "q83vEjRWeJCrze8SNFZ4kKvN7xI0VniQq83vEjRWeJA=");
    // Refused are the bare unquoted key, an array, empty text and two strings in a row, all with
    // kCredentialInvalid.
    for (const char* refused :
         {"q83vEjRWeJCrze8SNFZ4kKvN7xI0VniQq83vEjRWeJA=", R"(["k"])", "", R"("k" "k")"}) {
        EXPECT_EQ(load_backup_key(context, sealed(refused)).error().text, kCredentialInvalid)
            << refused;
    }
    // Backup-key errors are records with a `text` field, not plain strings as the session loader
    // returns.
    EXPECT_EQ(load_backup_key(context, "foreign").error().text, kUnsealFailed);

    // SHA-256("tenant-1") in base64url: 43 characters, different per tenant.
    const std::string name = backup_key_name("tenant-1");
    // A 256-bit digest at 6 bits per character rounds up to 43 characters once the padding is
    // dropped.
    EXPECT_EQ(name.size(), 43u);
    // base64url uses - and _ in place of + and /, and no = padding.
    EXPECT_EQ(name.find_first_of("+/="), std::string::npos);
    EXPECT_EQ(backup_key_name("abc"), "ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0");
    EXPECT_NE(backup_key_path(context, "tenant-1"), backup_key_path(context, "tenant-2"));
    // The file name wraps the hashed name in an "opaque-" prefix and a ".dpapi" suffix.
    EXPECT_EQ(backup_key_path(context, "abc").filename(),
              "opaque-ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0.dpapi");
}

// Each parameter carries the bytes to append and whether they should be accepted.
class SealedRecordTrailingBytes : public SavedSessionTest,
                                  public ::testing::WithParamInterface<testing::TrailingBytes> {};

// Each sealed record read back with bytes after its value: blanks are taken, anything else makes
// it as invalid as a broken one, for the strict and the lenient reader alike.
TEST_P(SealedRecordTrailingBytes, OnlyBlanksMayFollowTheRecord) {
    const testing::TrailingBytes& trailing = GetParam();
    const Session session = t.fresh_session();
    const std::string plain = serialize_session(session) + trailing.bytes;
    auto loaded = load_saved_session(context, sealed(plain));
    // When the bytes are accepted, the whole Session must equal the one written; otherwise the
    // error is the exact invalid text.
    EXPECT_EQ(loaded, trailing.accepted ? decltype(loaded)(session)
                                        : std::unexpected(std::string(kCredentialInvalid)));
    ASSERT_TRUE(write_protected_file(session_file_path(context), sealed(plain)));
    // The lenient reader must agree with the strict one on the same file.
    EXPECT_EQ(read_saved_session(context).has_value(), trailing.accepted);

    const std::string key = "q83vEjRWeJCrze8SNFZ4kKvN7xI0VniQq83vEjRWeJA=";
    auto loaded_key = load_backup_key(context, sealed("\"" + key + "\"" + trailing.bytes));
    EXPECT_EQ(loaded_key.has_value(), trailing.accepted);
    if (loaded_key) {
        EXPECT_EQ(*loaded_key, key);
    } else {
        EXPECT_EQ(loaded_key.error().text, kCredentialInvalid);
        // for_good is false because unsealing worked; only the content was refused.
        EXPECT_FALSE(loaded_key.error().for_good) << "the bytes did open";
    }

    // The pending-login record is checked unsealed, through its serializer and deserializer
    // directly.
    const PendingLogin pending{std::string(43, 's'), std::string(43, 'v'), 1700000000};
    EXPECT_EQ(
        deserialize_pending_login(serialize_pending_login(pending) + trailing.bytes).has_value(),
        trailing.accepted);
}

// One test instance per entry of trailing_bytes_cases, each named by TrailingBytesName.
INSTANTIATE_TEST_SUITE_P(EachEnding, SealedRecordTrailingBytes,
                         ::testing::ValuesIn(testing::trailing_bytes_cases()),
                         testing::TrailingBytesName());

}  // namespace
}  // namespace torlu::cloud
