/*
 * Tests aes_gcm_seal and aes_gcm_unseal, drawing nonces from GetrandomSource. Sealed bytes are one
 * leading byte, a 12-byte nonce, the cipher text and a 16-byte tag. Unsealing must refuse any
 * flipped bit, cut, extension or other key.
 */
#include "platform/posix/aes_gcm.h"

#include <gtest/gtest.h>

#include "platform/posix/getrandom_source.h"

namespace torlu::platform {
namespace {

// Filling with 7 or 8 gives two distinct keys.
SealingKey key_of(unsigned char fill) {
    SealingKey key;
    key.fill(fill);
    return key;
}

TEST(AesGcm, RoundTripsAndDrawsANewNonceEachTime) {
    GetrandomSource random;
    const SealingKey key = key_of(7);
    for (const std::string& plain :
         {std::string(), std::string("{\"token\":\"t\"}"), std::string(100'000, '\0')}) {
        auto first = aes_gcm_seal(key, plain, random);
        auto second = aes_gcm_seal(key, plain, random);
        ASSERT_TRUE(first && second);
        // For example, the 13-byte JSON text seals to 1 + 12 + 13 + 16 = 42 bytes.
        EXPECT_EQ(first->size(), 1 + 12 + plain.size() + 16);
        // A fresh nonce on each call makes two seals of equal text differ.
        EXPECT_NE(*first, *second);
        EXPECT_EQ(aes_gcm_unseal(key, *first), plain);
        EXPECT_EQ(aes_gcm_unseal(key, *second), plain);
    }
}

TEST(AesGcm, RefusesChangedCutForeignAndUnknownBytes) {
    GetrandomSource random;
    const SealingKey key = key_of(7);
    const std::string sealed = *aes_gcm_seal(key, "secret session", random);
    // Every single byte, version, nonce, cipher text and tag alike, is covered by the tag.
    for (std::size_t i = 0; i < sealed.size(); ++i) {
        std::string changed = sealed;
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        EXPECT_FALSE(aes_gcm_unseal(key, changed)) << "byte " << i;
    }
    EXPECT_FALSE(aes_gcm_unseal(key, sealed.substr(0, sealed.size() - 1)));
    // Twenty-eight bytes is one short of the 29 bytes that sealing an empty text gives.
    EXPECT_FALSE(aes_gcm_unseal(key, sealed.substr(0, 28)));
    EXPECT_FALSE(aes_gcm_unseal(key, ""));
    EXPECT_FALSE(aes_gcm_unseal(key, sealed + "x"));
    // A key one fill value away fails the tag check.
    EXPECT_FALSE(aes_gcm_unseal(key_of(8), sealed));
}

}  // namespace
}  // namespace torlu::platform
