/*
 * Checks that the standard and URL-safe encoders and decoders agree in both directions. The
 * standard form pads to a multiple of four with '=' and uses '+' and '/'. The URL-safe form drops
 * the padding and uses '-' and '_'. Each decoder refuses any text but the one canonical encoding
 * of its bytes.
 */
#include "platform/base64.h"

#include <gtest/gtest.h>

namespace torlu::platform {
namespace {

TEST(Base64, EncodesTheStandardVectorsBothWays) {
    // RFC 4648 section 10, and the URL-safe alphabet on bytes that differ.
    const struct {
        std::string bytes;
        const char* standard;
        const char* url_safe;
    } cases[] = {
        {"", "", ""},
        {"f", "Zg==", "Zg"},
        {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        {"\xFB\xFF\xBF", "+/+/", "-_-_"},
        {std::string("\0\0\0\0", 4), "AAAAAA==", "AAAAAA"},
    };
    // Each case runs in all four directions, so the empty text and the zero bytes must come back
    // byte for byte.
    for (const auto& c : cases) {
        EXPECT_EQ(base64_encode(as_bytes(c.bytes)), c.standard);
        EXPECT_EQ(base64url_encode(as_bytes(c.bytes)), c.url_safe);
        EXPECT_EQ(base64_decode(c.standard), c.bytes) << c.standard;
        EXPECT_EQ(base64url_decode(c.url_safe), c.bytes) << c.url_safe;
    }
}

TEST(Base64, RefusesEveryFormButTheCanonicalOne) {
    // "Zh==" and "Zm9=" are refused because their last character carries bits past the final byte.
    // Also refused: missing or extra padding, whitespace, URL-safe characters, and padding in
    // mid-text.
    for (const char* text : {"Zg", "Zg=", "Zg===", "Zh==", "Zm9=", "Zm8", "Z===", "====", "Zm9v\n",
                             " Zm9v", "Zm-v", "Zm_v", "Zm9v====", "Z m9v", "Zg==Zg=="}) {
        EXPECT_FALSE(base64_decode(text)) << text;
    }
    // The URL-safe decoder rejects padding, '+' and '/', and leftover bits. It also rejects a lone
    // "Z", which cannot hold a whole byte.
    for (const char* text : {"Zg==", "Zh", "Zm9", "Z", "Zm+v", "Zm/v", "Zm9v=", "Zm 9"}) {
        EXPECT_FALSE(base64url_decode(text)) << text;
    }
}

// 32 bytes are 10 groups of 3, giving 40 characters. The last 2 bytes give 3 characters plus one
// '=', which makes 44, or 43 unpadded.
TEST(Base64, A32ByteKeyIsA44CharacterPaddedText) {
    std::string key(32, '\x5a');
    const std::string text = base64_encode(as_bytes(key));
    EXPECT_EQ(text.size(), 44u);
    EXPECT_TRUE(text.ends_with("="));
    EXPECT_EQ(base64_decode(text), key);
    EXPECT_EQ(base64url_encode(as_bytes(key)).size(), 43u);
}

}  // namespace
}  // namespace torlu::platform
