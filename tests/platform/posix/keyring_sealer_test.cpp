#include "platform/posix/keyring_sealer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/base64.h"
#include "platform/fake/fake_environment.h"
#include "platform/fake/memory_keyring.h"
#include "platform/posix/getrandom_source.h"
#include "support/temp_dir.h"

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

struct SealerTest : ::testing::Test {
    testing::TempDir dir;
    GetrandomSource random;
    MemoryKeyring keyring;
    fs::path key_file = dir / "data" / "OrvaneTorluKey" / "sealing.key";
    KeyringSealer sealer{keyring, key_file, random};
};

TEST_F(SealerTest, KeepsOneKeyInTheKeyringAndNoKeyFile) {
    auto sealed = sealer.seal("session");
    ASSERT_TRUE(sealed) << sealed.error();
    ASSERT_TRUE(keyring.secret);
    EXPECT_EQ(base64_decode(*keyring.secret).value_or("").size(), 32u);
    const std::string key = *keyring.secret;

    // Another sealer (another process) over the same keyring reads what this one sealed.
    KeyringSealer other(keyring, key_file, random);
    EXPECT_EQ(other.unseal(*sealed), "session");
    EXPECT_TRUE(other.seal("more").has_value());
    EXPECT_EQ(keyring.secret, key);
    EXPECT_FALSE(fs::exists(key_file));
}

TEST_F(SealerTest, WithoutAKeyringTheKeyLivesInAnOwnerOnlyFile) {
    keyring.answering = false;
    auto sealed = sealer.seal("session");
    ASSERT_TRUE(sealed) << sealed.error();
    EXPECT_EQ(mode_of(key_file.parent_path()), 0700u);
    EXPECT_EQ(mode_of(key_file), 0600u);
    std::ifstream in(key_file);
    std::string text;
    in >> text;
    EXPECT_EQ(text.size(), 44u);

    KeyringSealer other(keyring, key_file, random);
    EXPECT_EQ(other.unseal(*sealed), "session");

    // When a keyring appears later, the key moves in, so what was sealed stays readable.
    keyring.answering = true;
    EXPECT_EQ(sealer.unseal(*sealed), "session");
    EXPECT_EQ(keyring.secret, text);
}

TEST_F(SealerTest, AKeyringThatRefusesToStoreLeavesTheKeyInTheFile) {
    keyring.refusing_store = true;
    auto sealed = sealer.seal("session");
    ASSERT_TRUE(sealed) << sealed.error();
    EXPECT_TRUE(fs::exists(key_file));
    EXPECT_EQ(sealer.unseal(*sealed), "session");
}

TEST_F(SealerTest, DamagedOrForeignKeysFailInsteadOfMakingANewKey) {
    keyring.answering = false;
    auto sealed = sealer.seal("session");
    ASSERT_TRUE(sealed);

    fs::remove(key_file);
    EXPECT_FALSE(sealer.unseal(*sealed)) << "a new key does not open the old bytes";

    std::ofstream(key_file, std::ios::trunc) << "not a key";
    EXPECT_FALSE(sealer.seal("x"));
    EXPECT_FALSE(sealer.unseal(*sealed));
    std::ifstream in(key_file);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "not a key") << "a damaged key file is never replaced";

    keyring.answering = true;
    keyring.secret = "also not a key";
    EXPECT_FALSE(sealer.seal("x"));
}

TEST_F(SealerTest, WithoutAHomeOrAKeyringNothingIsSealed) {
    keyring.answering = false;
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
