/*
 * Checks the Win32 system services against the live operating system: environment reads,
 * error-message text, path conversion, the process probe and the random source. Each test drives
 * the real API. It sets its own environment variables or spends CPU time so that the figures it
 * asserts exist.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/os_error.h"
#include "platform/path_text.h"
#include "platform/system_environment.h"
#include "platform/system_services.h"

namespace torlu::platform {
namespace {

// Windows keeps the environment in UTF-16; it is read as such and handed on as UTF-8.
TEST(SystemEnvironmentWin32, ReadsUtf16AsUtf8AndAnUnpairedSurrogateAsUnset) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"TORLU_TEST_TEXT", L"caf\u00e9 \U0001F600"));
    // A lone high surrogate has no UTF-8 form, so the reader must report the whole variable as
    // unset rather than yield partial bytes.
    const wchar_t unpaired[] = {L'a', static_cast<wchar_t>(0xD800), L'b', L'\0'};
    ASSERT_TRUE(SetEnvironmentVariableW(L"TORLU_TEST_BROKEN", unpaired));
    // A value of 5000 characters checks that a long value comes back whole.
    ASSERT_TRUE(SetEnvironmentVariableW(L"TORLU_TEST_LONG", std::wstring(5000, L'x').c_str()));
    SystemEnvironment env;
    EXPECT_EQ(env.get("TORLU_TEST_TEXT"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(env.get("TORLU_TEST_BROKEN"), std::nullopt);
    EXPECT_EQ(env.get("TORLU_TEST_LONG"), std::string(5000, 'x'));
    EXPECT_EQ(env.get("TORLU_TEST_NEVER_SET"), std::nullopt);
    // A variable normally present in every session, so a read of an untouched variable is checked
    // too.
    EXPECT_TRUE(env.get("COMPUTERNAME").has_value());
}

TEST(OsErrorWin32, TheSystemsMessageThenTheCode) {
    const std::string text = os_error_text(ERROR_FILE_NOT_FOUND);
    // The text is the system message with its line breaks removed, then the numeric code in
    // parentheses; ERROR_FILE_NOT_FOUND is 2.
    EXPECT_TRUE(text.ends_with(" (os error 2)")) << text;
    EXPECT_GT(text.size(), std::string(" (os error 2)").size());
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // last_os_error_text reads the thread's last error, so it is set just before the call.
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_TRUE(last_os_error_text().ends_with(" (os error 5)"));
    // A std::error_code in the system category goes the same way and reports its value, 32.
    EXPECT_TRUE(os_error_text(std::error_code(ERROR_SHARING_VIOLATION, std::system_category()))
                    .ends_with(" (os error 32)"));
}

// Paths are UTF-16 on Windows; text in and out is UTF-8, never the ANSI code page.
TEST(PathTextWin32, Utf8RoundTripsThroughTheWidePath) {
    const std::string text = "C:\\Users\\J\xC3\xBCrgen\\\xE6\x96\x87\\torlu.db";
    const std::filesystem::path path = path_from_utf8(text);
    EXPECT_EQ(path.native(), L"C:\\Users\\J\u00fcrgen\\\u6587\\torlu.db");
    EXPECT_EQ(path_to_utf8(path), text);
}

TEST(ProcessProbeWin32, FindsThisProcessWithItsFigures) {
    // Some work of its own, so its CPU time is above zero.
    volatile std::uint64_t sum = 0;
    for (std::uint64_t i = 0; i < 50'000'000; ++i) {
        sum = sum + i;
    }
    const auto probe = make_system_process_probe();
    // The uppercase name still finds this binary, so matching ignores case. A name without .exe,
    // or another program's name, finds nothing.
    const auto found = probe->find_processes("PLATFORM_TESTS.EXE");
    const auto self = std::ranges::find_if(
        found, [](const ProcessInfo& info) { return info.pid == GetCurrentProcessId(); });
    ASSERT_NE(self, found.end());
    EXPECT_GT(self->working_set_mib, 0.0);
    EXPECT_GT(self->cpu_time_100ns, 0u);
    EXPECT_TRUE(probe->find_processes("platform_tests").empty());
    EXPECT_TRUE(probe->find_processes("OrvaneTorlu.Collector.exe").empty());
    EXPECT_GE(probe->processor_count(), 1u);
}

TEST(RandomSourceWin32, FillsEveryByte) {
    const auto random = make_system_random_source();
    std::vector<unsigned char> first(4096, 0);
    std::vector<unsigned char> second(4096, 0);
    ASSERT_TRUE(random->fill(first));
    ASSERT_TRUE(random->fill(second));
    // Two independent 4096-byte fills matching would mean the buffers were left unfilled.
    EXPECT_NE(first, second);
    // An empty span is a success, not an error.
    EXPECT_TRUE(random->fill(std::span<unsigned char>()));
}

}  // namespace
}  // namespace torlu::platform
