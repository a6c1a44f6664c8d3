#include "platform/win32/dpapi_sealer.h"

#include <gtest/gtest.h>

#include <string>

namespace torlu::platform {
namespace {

TEST(DpapiSealer, SealedBytesOpenOnlyAsTheyWere) {
    DpapiSealer sealer;
    for (const std::string& plain :
         {std::string(), std::string("{\"token\":\"access-1\"}"), std::string(100'000, '\0')}) {
        auto sealed = sealer.seal(plain);
        ASSERT_TRUE(sealed) << sealed.error().text;
        EXPECT_EQ(sealed->find("access-1"), std::string::npos);
        auto opened = sealer.unseal(*sealed);
        ASSERT_TRUE(opened) << opened.error().text;
        EXPECT_EQ(*opened, plain);
    }
}

TEST(DpapiSealer, ChangedCutOrForeignBytesDoNotOpen) {
    DpapiSealer sealer;
    const auto sealed = sealer.seal("the session");
    ASSERT_TRUE(sealed);
    std::string flipped = *sealed;
    flipped[flipped.size() - 20] ^= 0x01;
    EXPECT_FALSE(sealer.unseal(flipped));
    EXPECT_FALSE(sealer.unseal(sealed->substr(0, sealed->size() - 1)));
    EXPECT_FALSE(sealer.unseal("not sealed at all"));
    EXPECT_FALSE(sealer.unseal(""));
}

}  // namespace
}  // namespace torlu::platform
