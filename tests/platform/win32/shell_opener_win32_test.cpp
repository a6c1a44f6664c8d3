#include <windows.h>
#include <gtest/gtest.h>
#include <objbase.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/shell_opener.h"

// Restores open locations from worker threads. A handler may be a shell extension, which needs
// the calling thread in a single-threaded COM apartment while ShellExecuteW runs, and the thread
// must be left as it was afterwards.
namespace torlu::platform {
namespace {

// What the thread's apartment is at the moment of asking, found by trying to join one.
std::string apartment_of_this_thread() {
    const HRESULT joined = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (joined == RPC_E_CHANGED_MODE) {
        return "multithreaded";
    }
    if (SUCCEEDED(joined)) {
        CoUninitialize();
    }
    return joined == S_FALSE ? "single-threaded" : "none";
}

struct ThreadCase {
    const char* name;
    std::optional<DWORD> init;  // the worker's own COM set-up before the call
    std::string during;
    std::string after;
};

TEST(ShellOpenerWin32, EachCallRunsInASingleThreadedApartmentAndLeavesItAfterwards) {
    const ThreadCase cases[] = {
        {"a bare worker thread", std::nullopt, "single-threaded", "none"},
        {"a thread already single-threaded", COINIT_APARTMENTTHREADED, "single-threaded",
         "single-threaded"},
        // COM keeps a thread in its apartment: the call works there rather than fail.
        {"a thread already multithreaded", COINIT_MULTITHREADED, "multithreaded", "multithreaded"},
    };
    for (const ThreadCase& c : cases) {
        std::string during;
        std::string after;
        std::wstring target;
        std::thread worker([&] {
            if (c.init) {
                ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, *c.init))) << c.name;
            }
            ShellOpener opener([&](const wchar_t* wide) {
                during = apartment_of_this_thread();
                target = wide;
                return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
            });
            EXPECT_TRUE(opener.open("https://example.com/caf\xC3\xA9")) << c.name;
            after = apartment_of_this_thread();
            if (c.init) {
                CoUninitialize();
            }
        });
        worker.join();
        EXPECT_EQ(during, c.during) << c.name;
        EXPECT_EQ(after, c.after) << c.name;
        EXPECT_EQ(target, L"https://example.com/caf\u00e9") << c.name;
    }
}

TEST(ShellOpenerWin32, ARefusalNamesShellExecuteWithTheSystemsReason) {
    ShellOpener opener([](const wchar_t*) {
        SetLastError(ERROR_NO_ASSOCIATION);
        return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_NOASSOC));
    });
    const auto refused = opener.open("C:\\notes.unknown-type");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), ShellOpener::error_text(ERROR_NO_ASSOCIATION));
    EXPECT_TRUE(refused.error().starts_with("ShellExecuteW: ")) << refused.error();
    EXPECT_TRUE(refused.error().ends_with(" (os error 1155)")) << refused.error();
}

}  // namespace
}  // namespace torlu::platform
