#include <gtest/gtest.h>

#include <filesystem>

#include "cloud/sign_in/sign_in_completion.h"
#include "cloud/sign_in_fixture.h"
#include "platform/cloud_platform.h"
#include "platform/win32/dpapi_sealer.h"

namespace torlu::cloud {
namespace {

// CryptUnprotectData failing as it does for a while: the user's profile not yet loaded, the
// protection service not answering.
template <DWORD kError>
BOOL WINAPI unprotect_failing(DATA_BLOB*, LPWSTR*, DATA_BLOB*, PVOID, CRYPTPROTECT_PROMPTSTRUCT*,
                              DWORD, DATA_BLOB*) {
    SetLastError(kError);
    return FALSE;
}

using PassingUnsealFailureTest = SignInTest;

// A failure that may pass is no proof that the tenant's backup key is lost: the key file stays
// as it is, no new key is drawn, and the sign-in answers the unsealing text; once the system
// answers again the same key is found.
TEST_F(PassingUnsealFailureTest, KeepsTheTenantsBackupKey) {
    answer_token(200, token_answer());
    ASSERT_TRUE(submit_pairing_code(context, "AB2CD3"));
    const std::string opaque_key = t.saved_session().opaque_key;
    const auto backup_file = backup_key_path(context, "tenant-1");
    const std::string backup = bytes(backup_file);

    const struct {
        const char* name;
        platform::UnprotectDataCall unprotect;
    } cases[] = {
        {"element not found", &unprotect_failing<ERROR_NOT_FOUND>},
        {"RPC server unavailable", &unprotect_failing<RPC_S_SERVER_UNAVAILABLE>},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DpapiSealer failing(c.unprotect);
        platform::CloudPlatform passing{t.http, failing, t.random};
        Context during = context;
        during.cloud = &passing;

        EXPECT_EQ(submit_pairing_code(during, "AB2CD3").error(), kUnsealFailed);
        EXPECT_EQ(bytes(backup_file), backup);
        for (const auto& entry : std::filesystem::directory_iterator(backup_file.parent_path())) {
            EXPECT_EQ(entry.path().filename().string().find(".unopened-"), std::string::npos)
                << entry.path();
        }
        EXPECT_EQ(t.saved_session().opaque_key, opaque_key);
    }

    ASSERT_TRUE(submit_pairing_code(context, "AB2CD3"));
    EXPECT_EQ(t.saved_session().opaque_key, opaque_key);
    EXPECT_EQ(bytes(backup_file), backup);
}

}  // namespace
}  // namespace torlu::cloud
