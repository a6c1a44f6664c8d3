#include "platform/posix/keyring_sealer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/base64.h"
#include "platform/fake/fake_environment.h"
#include "platform/fake/memory_keyring.h"
#include "platform/posix/getrandom_source.h"
#include "support/posix/file_mode.h"
#include "support/temp_dir.h"

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

using testing::mode_of;

std::string text_of(const fs::path& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

std::string new_key_text(RandomSource& random) {
    SealingKey key;
    EXPECT_TRUE(random.fill(key));
    return key_to_text(key);
}

struct SealerTest : ::testing::Test {
    testing::TempDir dir;
    GetrandomSource random;
    MemoryKeyring keyring;
    fs::path key_file = dir / "data" / "OrvaneTorluKey" / "sealing.key";
    fs::path marker = key_file.parent_path() / "keyring.fingerprint";
    KeyringSealer sealer{keyring, key_file, random};

    // Bytes sealed under exactly this key, as another sealer with only a key file would.
    std::string sealed_under(const std::string& key_text, std::string_view plain) {
        MemoryKeyring none;
        none.failure = KeyringFailure::NoService;
        testing::TempDir other;
        const fs::path file = other / "sealing.key";
        fs::create_directories(other.path());
        std::ofstream(file) << key_text;
        ::chmod(file.c_str(), 0600);
        return KeyringSealer(none, file, random).seal(plain).value();
    }
};

TEST_F(SealerTest, KeepsOneKeyInTheKeyringAndRemembersItWithoutTheKey) {
    auto sealed = sealer.seal("session");
    ASSERT_TRUE(sealed) << sealed.error().text;
    ASSERT_TRUE(keyring.secret);
    EXPECT_EQ(base64_decode(*keyring.secret).value_or("").size(), 32u);
    const std::string key = *keyring.secret;

    // Another sealer (another process) over the same keyring reads what this one sealed.
    KeyringSealer other(keyring, key_file, random);
    EXPECT_EQ(other.unseal(*sealed), "session");
    EXPECT_TRUE(other.seal("more").has_value());
    EXPECT_EQ(keyring.secret, key);
    EXPECT_FALSE(fs::exists(key_file));
    // The record names the key by its fingerprint and never holds it.
    EXPECT_EQ(text_of(marker), key_fingerprint(key_from_text(key).value()));
    EXPECT_EQ(text_of(marker).find(key), std::string::npos);
    EXPECT_EQ(mode_of(marker), 0600u);
}

TEST_F(SealerTest, WithoutAKeyringTheKeyLivesInAnOwnerOnlyFileAndMovesInLater) {
    keyring.failure = KeyringFailure::NoService;
    auto sealed = sealer.seal("session");
    ASSERT_TRUE(sealed) << sealed.error().text;
    EXPECT_EQ(mode_of(key_file.parent_path()), 0700u);
    EXPECT_EQ(mode_of(key_file), 0600u);
    const std::string text = text_of(key_file);
    EXPECT_EQ(text.size(), 44u);
    EXPECT_FALSE(fs::exists(marker));

    KeyringSealer other(keyring, key_file, random);
    EXPECT_EQ(other.unseal(*sealed), "session");

    // A keyring that refuses to store leaves the file as the key's home.
    keyring.failure.reset();
    keyring.refusing_store = true;
    EXPECT_EQ(sealer.unseal(*sealed), "session");
    EXPECT_TRUE(sealer.seal("x"));
    EXPECT_EQ(text_of(key_file), text);
    EXPECT_FALSE(keyring.secret);

    // Once the keyring takes the key and answers with it, the file goes: one key, one home.
    keyring.refusing_store = false;
    EXPECT_EQ(sealer.unseal(*sealed), "session");
    EXPECT_EQ(keyring.secret, text);
    EXPECT_FALSE(fs::exists(key_file));
    EXPECT_EQ(sealer.unseal(*sealed), "session");
}

// The key lives in the keyring; the keyring then cannot be read in each of the ways a real one
// fails. Sealing and unsealing say so, no second key appears anywhere, and once the keyring is
// back everything opens under the one key.
TEST_F(SealerTest, AKeyringThatCannotBeReadStopsEverythingAndDrawsNoKey) {
    struct Case {
        const char* name;
        KeyringFailure failure;
        bool shows_none;
        std::string_view text;
    };
    const Case cases[] = {
        {"locked", KeyringFailure::Locked, false, kKeyringLocked},
        {"locked, libsecret shows none", KeyringFailure::Locked, true, kKeyringLocked},
        {"stopped or stuck", KeyringFailure::NotAnswering, false, kKeyringSilent},
        {"daemon gone", KeyringFailure::NoService, false, kKeyringGone},
    };
    auto sealed = sealer.seal("session");
    ASSERT_TRUE(sealed);
    const std::string key = *keyring.secret;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keyring.failure = c.failure;
        keyring.locked_shows_none = c.shows_none;
        for (auto result : {sealer.seal("new"), sealer.unseal(*sealed)}) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().failure, SealFailure::KeyOutOfReach);
            EXPECT_EQ(result.error().text, c.text);
        }
        EXPECT_FALSE(fs::exists(key_file)) << "no second key";
        keyring.failure.reset();
        EXPECT_EQ(keyring.secret, key);
        EXPECT_EQ(sealer.unseal(*sealed), "session");
    }
}

// Before the record existed, a locked or silent keyring made a second key in the file. Now the
// keyring's own answer is enough to hold back; only a machine with no keyring at all gets a file.
TEST_F(SealerTest, WithoutTheRecordOnlyAMissingKeyringLeadsToAKeyFile) {
    keyring.secret = new_key_text(random);
    for (auto failure : {KeyringFailure::Locked, KeyringFailure::NotAnswering}) {
        keyring.failure = failure;
        auto sealed = sealer.seal("x");
        ASSERT_FALSE(sealed);
        EXPECT_EQ(sealed.error().failure, SealFailure::KeyOutOfReach);
        EXPECT_FALSE(fs::exists(key_file));
    }
    keyring.failure = KeyringFailure::NoService;
    EXPECT_TRUE(sealer.seal("x"));
    EXPECT_TRUE(fs::exists(key_file));
}

// A store an earlier version split: the keyring holds one key, the file another. What either
// sealed opens; what is sealed now opens under the keyring's key alone.
TEST_F(SealerTest, ReadsAStoreWithTwoKeysAndSealsUnderTheKeyringsKey) {
    const std::string kept = new_key_text(random);
    const std::string stray = new_key_text(random);
    const std::string old_session = sealed_under(kept, "first tenant");
    const std::string backup_key = sealed_under(stray, "second tenant");
    keyring.secret = kept;
    fs::create_directories(key_file.parent_path());
    std::ofstream(key_file) << stray;

    EXPECT_EQ(sealer.unseal(old_session), "first tenant");
    EXPECT_EQ(sealer.unseal(backup_key), "second tenant");
    auto fresh = sealer.seal("new");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(text_of(key_file), stray) << "the file is kept: it opens what it sealed";
    EXPECT_EQ(keyring.secret, kept);

    fs::remove(key_file);
    EXPECT_EQ(sealer.unseal(*fresh), "new");
    EXPECT_FALSE(sealer.unseal(backup_key));

    // While the keyring is locked, the stray file key never serves for sealing.
    std::ofstream(key_file) << stray;
    keyring.failure = KeyringFailure::Locked;
    EXPECT_FALSE(sealer.seal("x"));
    EXPECT_EQ(sealer.unseal(backup_key), "second tenant");
}

// The keyring answers, unlocked, but no longer with the key it was given: its item was deleted,
// the keyring was made anew, or an older copy holding another key came back. That is no lock:
// the user gets a key to seal with again, and what the lost key sealed says why it stays shut.
TEST_F(SealerTest, AKeyringThatLostTheKeyGetsANewOneAndTheLossIsTold) {
    struct Case {
        const char* name;
        // What the keyring answers with afterwards; none for a keyring without the item.
        bool restores_another_key;
    };
    const Case cases[] = {
        {"item deleted or keyring made anew", false},
        {"older keyring restored", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir own;
        MemoryKeyring lost;
        const fs::path file = own / "OrvaneTorluKey" / "sealing.key";
        KeyringSealer before(lost, file, random);
        const std::string old_session = before.seal("old session").value();
        const std::string old_key = lost.secret.value();
        EXPECT_FALSE(fs::exists(file.parent_path() / "keyring.lost"));

        lost.secret = c.restores_another_key ? std::optional(new_key_text(random)) : std::nullopt;
        // A process that only reads meets the loss first: it is told, and draws nothing.
        KeyringSealer after(lost, file, random);
        auto shut = after.unseal(old_session);
        ASSERT_FALSE(shut);
        EXPECT_EQ(shut.error().failure, SealFailure::KeyRemoved);

        auto fresh = after.seal("new session");
        ASSERT_TRUE(fresh) << fresh.error().text;
        ASSERT_TRUE(lost.secret);
        EXPECT_NE(*lost.secret, old_key);
        EXPECT_EQ(text_of(file.parent_path() / "keyring.fingerprint"),
                  key_fingerprint(key_from_text(*lost.secret).value()));
        EXPECT_EQ(text_of(file.parent_path() / "keyring.lost"),
                  key_fingerprint(key_from_text(old_key).value()));
        EXPECT_FALSE(fs::exists(file)) << "the new key lives in the keyring, not a file";
        EXPECT_EQ(after.unseal(*fresh), "new session");
        EXPECT_EQ(after.unseal(old_session).error().failure, SealFailure::KeyRemoved);
        EXPECT_EQ(after.unseal("damaged").error().failure, SealFailure::KeyRemoved)
            << "after a loss, nothing tells damaged bytes from the lost key's";

        // The keyring that held the old key comes back: what it sealed opens again, and what
        // the interim key sealed is now the lost one's.
        lost.secret = old_key;
        EXPECT_EQ(after.unseal(old_session), "old session");
        EXPECT_EQ(after.unseal(*fresh).error().failure, SealFailure::KeyRemoved);
    }
}

// Only a keyring that answers with its collection unlocked can have lost the key; every other
// way of showing no key keeps the key out of reach, records nothing and draws nothing.
TEST_F(SealerTest, AKeyringThatShowsNoKeyWhileItCannotBeReadKeepsTheKey) {
    struct Case {
        const char* name;
        std::optional<KeyringFailure> failure;
        bool no_collection;
    };
    const Case cases[] = {
        {"locked, showing none", KeyringFailure::Locked, false},
        {"no collection to hold it", std::nullopt, true},
    };
    auto sealed = sealer.seal("session");
    ASSERT_TRUE(sealed);
    const std::string key = *keyring.secret;
    const std::string record = text_of(marker);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keyring.failure = c.failure;
        keyring.locked_shows_none = true;
        keyring.no_collection = c.no_collection;
        for (auto result : {sealer.seal("new"), sealer.unseal(*sealed)}) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().failure, SealFailure::KeyOutOfReach);
            EXPECT_EQ(result.error().text, kKeyringLocked);
        }
        EXPECT_FALSE(sealer.hold_keys());
        EXPECT_EQ(text_of(marker), record);
        EXPECT_FALSE(fs::exists(marker.parent_path() / "keyring.lost"));
        EXPECT_FALSE(fs::exists(key_file));
        keyring.failure.reset();
        keyring.locked_shows_none = false;
        keyring.no_collection = false;
        EXPECT_EQ(keyring.secret, key);
        EXPECT_EQ(sealer.unseal(*sealed), "session");
    }
}

// An operation that spends a token before it seals holds the keys first: once held, a keyring
// locked meanwhile no longer stops it, and a keyring locked before stops it before anything.
TEST_F(SealerTest, HeldKeysSealAndUnsealWhateverTheKeyringDoesMeanwhile) {
    auto earlier = sealer.seal("earlier");
    ASSERT_TRUE(earlier);
    auto held = sealer.hold_keys();
    ASSERT_TRUE(held) << held.error().text;
    keyring.failure = KeyringFailure::Locked;
    auto sealed = (*held)->seal("answer");
    ASSERT_TRUE(sealed) << sealed.error().text;
    EXPECT_EQ((*held)->unseal(*earlier), "earlier");
    EXPECT_EQ((*held)->unseal(*sealed), "answer");

    auto refused = sealer.hold_keys();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().failure, SealFailure::KeyOutOfReach);
    keyring.failure.reset();
    EXPECT_EQ(sealer.unseal(*sealed), "answer") << "sealed under the keyring's own key";

    // Held over a keyring that lost the key: the new key is drawn by the hold.
    keyring.secret.reset();
    auto renewed = sealer.hold_keys();
    ASSERT_TRUE(renewed);
    ASSERT_TRUE(keyring.secret);
    auto after_loss = (*renewed)->seal("after loss");
    ASSERT_TRUE(after_loss);
    EXPECT_EQ(sealer.unseal(*after_loss), "after loss");
    EXPECT_EQ((*renewed)->unseal(*earlier).error().failure, SealFailure::KeyRemoved);
}

TEST_F(SealerTest, DamagedOrForeignKeysFailInsteadOfMakingANewKey) {
    keyring.failure = KeyringFailure::NoService;
    auto sealed = sealer.seal("session");
    ASSERT_TRUE(sealed);

    fs::remove(key_file);
    auto shut = sealer.unseal(*sealed);
    ASSERT_FALSE(shut) << "a new key does not open the old bytes";
    EXPECT_EQ(shut.error().failure, SealFailure::NoKeyOpens) << "no keyring lost a key";

    std::ofstream(key_file, std::ios::trunc) << "not a key";
    EXPECT_FALSE(sealer.seal("x"));
    EXPECT_FALSE(sealer.unseal(*sealed));
    EXPECT_EQ(text_of(key_file), "not a key") << "a damaged key file is never replaced";

    keyring.failure.reset();
    keyring.secret = "also not a key";
    EXPECT_FALSE(sealer.seal("x"));
}

TEST_F(SealerTest, WithoutAHomeOrAKeyringNothingIsSealed) {
    keyring.failure = KeyringFailure::NoService;
    KeyringSealer homeless(keyring, std::nullopt, random);
    EXPECT_FALSE(homeless.seal("x"));
}

TEST(FallbackKeyFile, LiesUnderTheXdgDataHome) {
    FakeEnvironment env;
    EXPECT_FALSE(fallback_key_file(env));
    env.set("HOME", "/home/u");
    EXPECT_EQ(fallback_key_file(env), fs::path("/home/u/.local/share/OrvaneTorluKey/sealing.key"));
    env.set("XDG_DATA_HOME", "/data");
    EXPECT_EQ(fallback_key_file(env), fs::path("/data/OrvaneTorluKey/sealing.key"));
    env.set("XDG_DATA_HOME", "relative");
    EXPECT_EQ(fallback_key_file(env), fs::path("/home/u/.local/share/OrvaneTorluKey/sealing.key"));
}

}  // namespace
}  // namespace torlu::platform
