/*
 * Tests the per-user URL scheme registration against the real registry. It writes the scheme under
 * the current user, reads the three values back with registry_text, and deletes the tree. It also
 * checks that the executable path lookup finds this test program.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include "platform/fake/fake_environment.h"
#include "platform/url_scheme.h"

namespace torlu::platform {
namespace {

const wchar_t* const kSchemeKey = L"Software\\Classes\\orvane-torlu";

// Reads a string value with a sizing call and then a filling call, giving none if either fails.
// The byte count includes trailing NULs, which are stripped.
std::optional<std::wstring> registry_text(const std::wstring& key, const wchar_t* name) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, nullptr,
                     &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value.data(),
                     &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.resize(size / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') {
        value.pop_back();
    }
    return value;
}

// The real `reg` tool writes the three entries under HKCU\Software\Classes.
TEST(UrlSchemeWin32, RegistersTheHandlerForTheUserThroughReg) {
    HKEY existing = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSchemeKey, 0, KEY_READ, &existing) == ERROR_SUCCESS) {
        RegCloseKey(existing);
        // Skipped so that a registration the user already has is never overwritten, since the test
        // deletes the key when done.
        GTEST_SKIP() << "this user has the scheme registered already; it is left alone";
    }
    const std::filesystem::path executable = L"C:\\Program Files\\TORLU\\torlu.exe";
    register_url_scheme(FakeEnvironment(), executable);

    EXPECT_EQ(registry_text(kSchemeKey, nullptr), L"URL:TORLU Protocol");
    // The empty value named URL Protocol must exist. A null name reads the key's default value.
    EXPECT_EQ(registry_text(kSchemeKey, L"URL Protocol"), L"");
    EXPECT_EQ(registry_text(std::wstring(kSchemeKey) + L"\\shell\\open\\command", nullptr),
              L"\"C:\\Program Files\\TORLU\\torlu.exe\" \"%1\"");
    // Cleanup runs only when the test reaches here; an earlier fatal failure would leave the key
    // behind.
    RegDeleteTreeW(HKEY_CURRENT_USER, kSchemeKey);
}

TEST(UrlSchemeWin32, TheExecutableIsThisProgram) {
    const auto path = current_executable_path();
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->is_absolute());
    EXPECT_EQ(path->filename(), "platform_tests.exe");
}

}  // namespace
}  // namespace torlu::platform
