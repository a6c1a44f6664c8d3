/*
 * Tests the DPAPI sealer: sealed bytes must open back to exactly the input, including empty and
 * large zero-filled input, and altered, truncated or never-sealed bytes must not open. An
 * injectable unprotect call lets the tests force system errors and check how unseal reports them.
 */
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
        // The readable marker from the plaintext must not show up in the sealed bytes.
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
    // One flipped bit inside the sealed blob must be enough to make unseal fail.
    flipped[flipped.size() - 20] ^= 0x01;
    EXPECT_FALSE(sealer.unseal(flipped));
    EXPECT_FALSE(sealer.unseal(sealed->substr(0, sealed->size() - 1)));
    EXPECT_FALSE(sealer.unseal("not sealed at all"));
    EXPECT_FALSE(sealer.unseal(""));
}

// Replaces the unprotect call: it sets kError as the last error and reports failure, so error
// reporting can be tested on a well-formed blob.
template <DWORD kError>
BOOL WINAPI unprotect_failing(DATA_BLOB*, LPWSTR*, DATA_BLOB*, PVOID, CRYPTPROTECT_PROMPTSTRUCT*,
                              DWORD, DATA_BLOB*) {
    SetLastError(kError);
    return FALSE;
}

// The API fails alike for damaged bytes and for a passing trouble, so no failure is reported as
// bytes that no key opens: the system's own description is the answer.
TEST(DpapiSealer, AnUnsealFailureIsNeverALossForGood) {
    const struct {
        UnprotectDataCall unprotect;
        const char* code;
    } cases[] = {
        {&unprotect_failing<ERROR_NOT_FOUND>, "(os error 1168)"},
        {&unprotect_failing<RPC_S_SERVER_UNAVAILABLE>, "(os error 1722)"},
    };
    for (const auto& c : cases) {
        DpapiSealer sealer(c.unprotect);
        const auto sealed = sealer.seal("the session");
        ASSERT_TRUE(sealed);
        auto opened = sealer.unseal(*sealed);
        ASSERT_FALSE(opened);
        // Both system errors are classified as Failed, with the os error number at the end of the
        // text.
        EXPECT_EQ(opened.error().failure, SealFailure::Failed) << opened.error().text;
        EXPECT_TRUE(opened.error().text.ends_with(c.code)) << opened.error().text;
    }
    // The real call on bytes that were never sealed is classified the same way.
    auto damaged = DpapiSealer().unseal("not sealed at all");
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error().failure, SealFailure::Failed);
}

}  // namespace
}  // namespace torlu::platform
