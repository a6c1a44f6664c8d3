#include "platform/win32/dpapi_sealer.h"

#include <windows.h>
#include <dpapi.h>

#include "platform/os_error.h"

namespace torlu::platform {
namespace {

// Runs one of the two calls; a success without an output buffer counts as a failure.
std::expected<std::string, std::string> run(std::string_view input, bool protect) {
    DATA_BLOB in{static_cast<DWORD>(input.size()),
                 reinterpret_cast<BYTE*>(const_cast<char*>(input.data()))};
    DATA_BLOB out{0, nullptr};
    const BOOL done = protect ? CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr,
                                                 CRYPTPROTECT_UI_FORBIDDEN, &out)
                              : CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr,
                                                   CRYPTPROTECT_UI_FORBIDDEN, &out);
    if (!done || out.pbData == nullptr) {
        return std::unexpected(last_os_error_text());
    }
    std::string result(reinterpret_cast<const char*>(out.pbData), out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return result;
}

}  // namespace

std::expected<std::string, SealError> DpapiSealer::seal(std::string_view plain) {
    return run(plain, true);
}

std::expected<std::string, SealError> DpapiSealer::unseal(std::string_view sealed) {
    return run(sealed, false);
}

}  // namespace torlu::platform
