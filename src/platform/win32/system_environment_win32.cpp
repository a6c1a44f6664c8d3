#include <windows.h>

#include "platform/system_environment.h"
#include "platform/win32/wide_text.h"

namespace torlu::platform {

// Read as UTF-16, the form Windows keeps them in; a value with an unpaired surrogate is not text
// and reads as unset.
std::optional<std::string> SystemEnvironment::get(std::string_view name) const {
    const std::wstring wide_name = widen(name);
    std::wstring value(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                     static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                return std::nullopt;
            }
            return std::string();
        }
        if (length < value.size()) {
            value.resize(length);
            return narrow_strict(value);
        }
        value.resize(length);
    }
}

}  // namespace torlu::platform
