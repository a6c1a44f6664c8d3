/*
 * Tests the exchange of a pairing code or browser sign-in proof for a session: the POST to
 * /auth/token, the checks on the answer, the sealed session and tenant backup key files, and the
 * settings row written last. Each test runs on the SignInTest fixture, whose fake service, clock,
 * sealer and database sit in `t` and whose `context` points the code at them. A failure at any
 * step must leave the pending request, the session file, the settings and the key files as they
 * were. Later sign-ins reuse the device id and the tenant's backup key while these still open. The
 * last test checks the sync key format on its own.
 */
#include "cloud/sign_in/token_exchange.h"

#include <gtest/gtest.h>

#include "cloud/assistants/personal_token.h"
#include "cloud/sign_in/browser_login.h"
#include "cloud/sign_in/sign_in_completion.h"
#include "platform/base64.h"
#include "platform/os_version.h"
#include "records/json.h"
#include "sign_in_fixture.h"
#include "store/database.h"
#include "support/lockable_sealer.h"

namespace torlu::cloud {
namespace {

using TokenExchangeTest = SignInTest;

TEST_F(TokenExchangeTest, APairingCodeSignsInAndSealsTheCompletedSession) {
    // The pending request made here must be gone once the pairing code signs in, as the last check
    // of this test shows.
    ASSERT_TRUE(begin_browser_login(context, "github"));  // a pairing code ends it too
    const UserSettings before = settings();
    // The answer carries fields the client must not take: a device id, another cloud URL, an
    // opaque key, timestamps and an unknown array. The checks below show that the saved session
    // gets none of them.
    answer_token(200, token_answer({{"device_id", "from-service"},
                                    {"cloud_url", "https://elsewhere.example"},
                                    {"opaque_key", "from-service"},
                                    {"expires_at", 5},
                                    {"sealed_at", 5},
                                    {"unknown", OrderedJson::array({1, 2})}}));
    // The clock moves after the answer is queued, so updatedAt, sealed_at and expires_at are shown
    // to come from the time of the exchange.
    t.clock.advance(7);

    // Surrounding whitespace is trimmed and the letters are upper-cased before sending, so the
    // body holds "AB2CD3".
    auto signed_in = submit_pairing_code(context, " ab2cd3\n");
    ASSERT_TRUE(signed_in) << signed_in.error();
    EXPECT_EQ(signed_in->syncMode, "pro_cloud");
    EXPECT_EQ(signed_in->accountEmail, "user@example.com");
    EXPECT_EQ(signed_in->tenantId, "tenant-1");
    EXPECT_EQ(signed_in->updatedAt, t.clock.now_unix());
    // Fields that the sign-in does not set keep their earlier values.
    EXPECT_EQ(signed_in->zeroKnowledgeBackup, before.zeroKnowledgeBackup);
    EXPECT_EQ(signed_in->watchedFolders, before.watchedFolders);
    EXPECT_EQ(*signed_in, settings());

    const auto requests = t.service.requests_to("/auth/token");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // The code itself is the credential: the request carries no Authorization header.
    EXPECT_FALSE(requests[0].header("Authorization"));
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    const auto body = OrderedJson::parse(requests[0].body);
    std::vector<std::string> keys;
    // OrderedJson keeps the order in which keys were written, so the expected list fixes both
    // which keys are sent and their order.
    for (const auto& [key, value] : body.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"client_version", "device_id", "device_name",
                                              "os_version", "pairing_code"}));
    EXPECT_EQ(body["pairing_code"], "AB2CD3");
    EXPECT_EQ(body["client_version"], "2.1.3");
    EXPECT_EQ(body["device_name"], before.deviceName);
    EXPECT_EQ(body["os_version"], platform::os_version_name());
    const std::string device_id = body["device_id"];
    // The prefix "torlu-" is 6 characters, so the drawn part is the other 43.
    EXPECT_TRUE(device_id.starts_with("torlu-") && device_id.size() == 49) << device_id;

    const Session saved = t.saved_session();
    EXPECT_EQ(saved.device_id, device_id) << "the answer's own device id never reaches the file";
    // The URL comes from the configured service with a trailing slash, never from the answer's
    // cloud_url.
    EXPECT_EQ(saved.cloud_url, t.service.base_url() + "/");
    EXPECT_EQ(saved.sealed_at, t.clock.now_unix());
    // This is the exchange time plus the answer's expires_in: 900 in the default answer, the
    // largest value accepted.
    EXPECT_EQ(saved.expires_at, t.clock.now_unix() + 900);
    EXPECT_EQ(saved.refresh_token, std::string(43, 'R'));
    auto key_file = read_protected_file(backup_key_path(context, "tenant-1"));
    ASSERT_TRUE(key_file && *key_file);
    // The session's opaque key is the one the tenant's key file unseals to, and it decodes to 32
    // bytes.
    EXPECT_EQ(load_backup_key(context, **key_file), saved.opaque_key);
    EXPECT_EQ(platform::base64_decode(saved.opaque_key).value_or("").size(), 32u);
    EXPECT_FALSE(exists(pending_path()));
}

// Each refused case has a fake service of its own, so the count of one request per case shows
// there is no retry.
TEST_F(TokenExchangeTest, RefusedAndBrokenAnswersChangeNothing) {
    ASSERT_TRUE(begin_browser_login(context, "github"));
    t.save_session(t.fresh_session());
    const std::string pending = bytes(pending_path());
    const std::string session = bytes(session_path());
    const UserSettings before = settings();
    const std::string invalid = "TORLU returned an invalid session";
    const std::string incomplete = "TORLU returned incomplete pairing credentials";
    // 400 and 401 share one text, 403 and 429 have their own, and any other status, 302 included,
    // is "unavailable". A 200 whose body does not parse, repeats a key, has a field of the wrong
    // type, or is too large to read back is invalid. A 200 with an empty field, an expires_in
    // outside 1 to 900, a refresh token that is not 43 characters of the URL-safe alphabet, or a
    // sync key that is not 32 bytes is incomplete.
    const struct {
        int status;
        std::string body;
        std::string error;
    } cases[] = {
        {400, token_answer(), "This pairing code is invalid, expired, or already used."},
        {401, token_answer(), "This pairing code is invalid, expired, or already used."},
        {403, token_answer(), "This account cannot pair a device."},
        {429, token_answer(), "Too many pairing attempts. Wait before trying again."},
        {402, token_answer(), "TORLU cloud pairing is unavailable. Try again."},
        {404, token_answer(), "TORLU cloud pairing is unavailable. Try again."},
        {500, token_answer(), "TORLU cloud pairing is unavailable. Try again."},
        {302, token_answer(), "TORLU cloud pairing is unavailable. Try again."},
        {200, "not json", invalid},
        {200, "", invalid},
        {200, R"({"token":"a","email":"x"})", invalid},
        {200, R"({"token":"a","tenant_id":"t","tenant_id":"t"})", invalid},
        {200, token_answer({{"email", nullptr}}), invalid},
        {200, token_answer({{"expires_in", "900"}}), invalid},
        {200, token_answer({{"expires_in", 9.5}}), invalid},
        // Within the client's limit, but a session that large could never be read back.
        {200, token_answer({{"token", std::string(1'100'000, 't')}}), invalid},
        {200, token_answer({{"tenant_id", ""}}), incomplete},
        {200, token_answer({{"token", ""}}), incomplete},
        {200, token_answer({{"hkdf_salt", ""}}), incomplete},
        {200, token_answer({{"expires_in", 0}}), incomplete},
        {200, token_answer({{"expires_in", 901}}), incomplete},
        {200, token_answer({{"refresh_token", std::string(44, 'R')}}), incomplete},
        {200, token_answer({{"refresh_token", std::string(42, 'R') + "+"}}), incomplete},
        {200, token_answer({{"tenant_sync_key", std::string(43, 'A')}}), incomplete},
        {200,
         token_answer(
             {{"tenant_sync_key", platform::base64_encode(std::vector<unsigned char>(31))}}),
         incomplete},
        {200,
         token_answer(
             {{"tenant_sync_key", platform::base64_encode(std::vector<unsigned char>(33))}}),
         incomplete},
    };
    // The variable points the exchange at this case's service.
    for (const auto& c : cases) {
        testing::FakeCloudService service;
        t.env.set("ORVANE_CLOUD_SYNC_URL", service.base_url());
        service.answer("/auth/token", c.status, c.body);
        EXPECT_EQ(submit_pairing_code(context, "AB2CD3").error(), c.error)
            << c.status << " " << c.body;
        EXPECT_EQ(service.requests_to("/auth/token").size(), 1u);
    }
    // Nothing listens on a port just closed.
    int closed_port = 0;
    {
        testing::FakeCloudService gone;
        // The service closes when it leaves this scope, so connecting to its port fails and gives
        // the connection text.
        closed_port = gone.port();
    }
    t.env.set("ORVANE_CLOUD_SYNC_URL", "http://127.0.0.1:" + std::to_string(closed_port));
    EXPECT_EQ(submit_pairing_code(context, "AB2CD3").error(),
              "Could not contact TORLU. Check your connection and try again.");

    // None of the failures above touched the pending file, the session, the settings, or created a
    // key file for the tenant.
    EXPECT_EQ(bytes(pending_path()), pending);
    EXPECT_EQ(bytes(session_path()), session);
    EXPECT_EQ(settings(), before);
    EXPECT_FALSE(exists(backup_key_path(context, "tenant-1")));
}

TEST_F(TokenExchangeTest, AcceptedEdgesOfTheAnswer) {
    // These are the edges of what is accepted: expires_in of 1 and 900, a sync key of exactly 32
    // bytes or null, an empty email, and a token of 1,000,000 characters against the 1,100,000
    // that is refused.
    const OrderedJson accepted[] = {
        {{"expires_in", 1}},
        {{"expires_in", 900}},
        {{"tenant_sync_key", platform::base64_encode(std::vector<unsigned char>(32, 7))}},
        {{"tenant_sync_key", nullptr}},
        {{"email", ""}},
        // The largest sessions that still read back.
        {{"token", std::string(1'000'000, 't')}},
    };
    for (const auto& changes : accepted) {
        testing::FakeCloudService service;
        t.env.set("ORVANE_CLOUD_SYNC_URL", service.base_url());
        service.answer("/auth/token", 200, token_answer(changes));
        EXPECT_TRUE(submit_pairing_code(context, "AB2CD3")) << changes.dump().substr(0, 80);
        // "access-1" is the default answer's token, used when the case does not replace it.
        EXPECT_EQ(t.saved_session().token, changes.value("token", "access-1"));
    }
    testing::FakeCloudService service;
    t.env.set("ORVANE_CLOUD_SYNC_URL", service.base_url());
    // A missing sync key is saved as no key, and a missing email becomes an empty string.
    OrderedJson without_key = OrderedJson::parse(token_answer());
    without_key.erase("tenant_sync_key");
    without_key.erase("email");
    service.answer("/auth/token", 200, to_compact_text(without_key));
    auto signed_in = submit_pairing_code(context, "AB2CD3");
    ASSERT_TRUE(signed_in) << signed_in.error();
    EXPECT_EQ(t.saved_session().tenant_sync_key, std::nullopt);
    EXPECT_EQ(signed_in->accountEmail, "");
}

// The codes are refused for being 5 or 7 long, holding 0, 1, I, O, a space, a non-ASCII letter or
// punctuation, or being empty. The check comes before any request, and before the credential lock
// is taken.
TEST_F(TokenExchangeTest, MalformedPairingCodesAreRefusedBeforeAnythingHappens) {
    for (const char* code : {"AB2CD", "AB2CD34", "AB0CD3", "AB1CD3", "ABICD3", "ABOCD3", "AB CD3",
                             "ÄB2CD3", "AB2CDé", "", "AB2CD3!"}) {
        EXPECT_EQ(submit_pairing_code(context, code).error(),
                  "Enter the 6-character code shown in your browser")
            << code;
    }
    EXPECT_TRUE(t.service.requests().empty());
    EXPECT_FALSE(exists(credential_lock_path(context))) << "not even the lock was taken";
}

// Each sign-in takes the device id from the previous session. The tenant's opaque key comes from
// its key file first, from the previous session when the file is gone, and is freshly drawn only
// for a tenant seen neither way.
TEST_F(TokenExchangeTest, TheDeviceIdAndTheTenantsBackupKeyOutliveASignIn) {
    answer_token(200, token_answer());
    ASSERT_TRUE(submit_pairing_code(context, "AB2CD3"));
    const Session first = t.saved_session();

    ASSERT_TRUE(submit_pairing_code(context, "AB2CD3"));
    const Session second = t.saved_session();
    EXPECT_EQ(second.device_id, first.device_id);
    EXPECT_EQ(second.opaque_key, first.opaque_key) << "from the tenant's key file";

    // With the file removed, the key comes from the session and the file is written again.
    std::filesystem::remove(backup_key_path(context, "tenant-1"));
    ASSERT_TRUE(submit_pairing_code(context, "AB2CD3"));
    EXPECT_EQ(t.saved_session().opaque_key, first.opaque_key) << "from the previous session";
    EXPECT_TRUE(exists(backup_key_path(context, "tenant-1"))) << "and written again";

    // A second tenant gets a key and a file of its own, while the first tenant's file stays.
    answer_token(200, token_answer({{"tenant_id", "tenant-2"}}));
    ASSERT_TRUE(submit_pairing_code(context, "AB2CD3"));
    const Session other = t.saved_session();
    EXPECT_NE(other.opaque_key, first.opaque_key);
    EXPECT_EQ(other.device_id, first.device_id);
    auto key_file = read_protected_file(backup_key_path(context, "tenant-2"));
    ASSERT_TRUE(key_file && *key_file);
    EXPECT_EQ(load_backup_key(context, **key_file), other.opaque_key);
    EXPECT_TRUE(exists(backup_key_path(context, "tenant-1")));

    // A session that no longer opens is not carried over: a new device id.
    ASSERT_TRUE(write_protected_file(session_path(), "not sealed"));
    ASSERT_TRUE(submit_pairing_code(context, "AB2CD3"));
    EXPECT_NE(t.saved_session().device_id, first.device_id);
}

// After the keyring lost its key, the saved files no longer open. The user is told why, is not
// locked out of the tenant, and no code is spent on a sign-in that could not seal its result.
TEST_F(TokenExchangeTest, AfterALostKeyTheSameTenantSignsInAgainAndTheOldBackupKeyIsKept) {
    // The wrapper lets the test lock sealing or report the key removed without changing the
    // fixture's sealer. The keyring context routes only this test's calls through it.
    testing::LockableSealer lockable(t.sealer);
    platform::CloudPlatform platform{t.http, lockable, t.random};
    Context keyring = context;
    keyring.cloud = &platform;
    answer_token(200, token_answer());
    // The answer lets the personal token be issued at the end, once the key is usable again.
    t.service.answer("/v1/tokens", 200, R"({"token":"ot_pat_1"})");
    ASSERT_TRUE(submit_pairing_code(keyring, "AB2CD3"));
    const Session first = t.saved_session();
    const auto backup_file = backup_key_path(context, "tenant-1");
    const std::string first_backup = bytes(backup_file);
    // This builds the path an unopenable key file is moved to, in the same folder, with suffixes
    // numbered from 1.
    const auto set_aside = [&](int number) {
        return backup_file.parent_path() / ("opaque-" + backup_key_name("tenant-1") + ".unopened-" +
                                            std::to_string(number) + ".dpapi");
    };

    // When sealing is locked, the sign-in stops before the code is posted, so the count stays at
    // one request.
    lockable.sealing_locked = true;
    EXPECT_EQ(submit_pairing_code(keyring, "AB2CD3").error(), testing::LockableSealer::kLockedText);
    EXPECT_EQ(t.service.requests_to("/auth/token").size(), 1u) << "no code spent";
    lockable.sealing_locked = false;

    // With the key removed, the personal token is refused before any request. The sign-in still
    // succeeds: the old key file is set aside as number 1, and a new key and a new device id are
    // drawn.
    lockable.key_removed = true;
    EXPECT_EQ(issue_personal_mcp_token(keyring, "Laptop").error(), kKeyRemoved);
    EXPECT_TRUE(t.service.requests_to("/v1/tokens").empty());
    auto signed_in = submit_pairing_code(keyring, "AB2CD3");
    ASSERT_TRUE(signed_in) << signed_in.error();
    lockable.key_removed = false;
    const Session renewed = t.saved_session();
    EXPECT_EQ(bytes(set_aside(1)), first_backup) << "set aside, never deleted";
    auto new_backup = read_protected_file(backup_file);
    ASSERT_TRUE(new_backup && *new_backup);
    EXPECT_EQ(load_backup_key(context, **new_backup), renewed.opaque_key);
    EXPECT_NE(renewed.opaque_key, first.opaque_key) << "a new key, as on a new device";
    EXPECT_NE(renewed.device_id, first.device_id);
    EXPECT_EQ(issue_personal_mcp_token(keyring, "Laptop"), "ot_pat_1");

    // These bytes unseal under no key, although the key is not reported removed.
    ASSERT_TRUE(write_protected_file(backup_file, "not sealed"));
#ifdef _WIN32
    // The data-protection API fails alike for damaged bytes and for a passing trouble: nothing
    // tells that the file will never open, so it stays, and the sign-in says why it stopped.
    EXPECT_EQ(submit_pairing_code(keyring, "AB2CD3").error(), kUnsealFailed);
    EXPECT_EQ(bytes(backup_file), "not sealed");
    EXPECT_FALSE(exists(set_aside(2)));
#else
    // A key file that opens under no key without a lost key (damaged) is set aside as well; the
    // previous session of the tenant still opens and gives its key.
    ASSERT_TRUE(submit_pairing_code(keyring, "AB2CD3"));
    EXPECT_EQ(bytes(set_aside(2)), "not sealed");
    EXPECT_EQ(t.saved_session().opaque_key, renewed.opaque_key);
#endif
    EXPECT_EQ(bytes(set_aside(1)), first_backup);
    // The three requests are the first sign-in, the renewed one and the last attempt on either
    // platform. The locked attempt sent nothing.
    EXPECT_EQ(t.service.requests_to("/auth/token").size(), 3u);
}

// The trigger makes the settings update fail after the exchange. Its message is passed through
// unchanged, and the earlier session file stays.
TEST_F(TokenExchangeTest, AFailedSettingsWriteRollsBackAndKeepsTheEarlierSession) {
    t.save_session(t.fresh_session());
    const std::string session = bytes(session_path());
    {
        auto connection = t.database.open();
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->execute_batch(
            "CREATE TRIGGER refuse_account BEFORE UPDATE OF account_email ON user_settings "
            "BEGIN SELECT RAISE(ABORT, 'the row is locked by policy'); END"));
    }
    const UserSettings before = settings();
    answer_token(200, token_answer());
    EXPECT_EQ(submit_pairing_code(context, "AB2CD3").error(), "the row is locked by policy");
    EXPECT_EQ(bytes(session_path()), session);
    EXPECT_EQ(settings(), before);
    auto connection = t.database.open();
    ASSERT_TRUE(connection);
    // A nonzero autocommit shows that the failed write left no transaction open.
    EXPECT_NE(sqlite3_get_autocommit(connection->handle()), 0);
}

// The proof is checked against the pending file read by the callback. The second begin replaced
// that file, so the exchange is refused before any request, and it is also refused when no pending
// file is left.
TEST_F(TokenExchangeTest, AReplacedPendingRequestIsNotExchanged) {
    ASSERT_TRUE(begin_browser_login(context, "github"));
    const std::string read_by_callback = bytes(pending_path());
    ASSERT_TRUE(begin_browser_login(context, "github"));
    answer_token(200, token_answer());
    const SignInProof proof{{"code", std::string(43, 'c')},
                            {"code_verifier", std::string(43, 'v')}};
    EXPECT_EQ(exchange_session_token(context, proof, read_by_callback).error(),
              "A newer TORLU sign-in replaced this request. Try again.");
    std::filesystem::remove(pending_path());
    EXPECT_EQ(exchange_session_token(context, proof, read_by_callback).error(),
              "A newer TORLU sign-in replaced this request. Try again.");
    EXPECT_TRUE(t.service.requests().empty());
    EXPECT_FALSE(exists(session_path()));
}

// Thirty-two bytes encode to 44 characters ending in one '='. Dropping the padding, adding a
// second '=', or 44 'A's, which would decode to 33 bytes, are all malformed, as is an empty
// string.
TEST(SyncKey, OnlyCanonicalBase64OfThirtyTwoBytesIsWellFormed) {
    const std::string good = platform::base64_encode(std::vector<unsigned char>(32, 0xAB));
    EXPECT_FALSE(is_malformed_sync_key(good));
    for (const std::string& bad :
         {good.substr(0, 43), good + "=", std::string(44, 'A'), std::string("")}) {
        EXPECT_TRUE(is_malformed_sync_key(bad)) << bad;
    }
}

}  // namespace
}  // namespace torlu::cloud
