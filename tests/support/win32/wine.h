#pragma once

#include <windows.h>

namespace torlu::testing {

// Whether the tests run under Wine, whose Windows differs from Microsoft's in a few places that
// the tests name.
inline bool running_under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace torlu::testing
