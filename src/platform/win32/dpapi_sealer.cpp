/*
 * Seals and unseals with the system's per-user data protection. take_output turns each call's
 * result into bytes or an error, and wipes and frees the buffer the system allocated.
 */
#include "platform/win32/dpapi_sealer.h"

#include "platform/os_error.h"

namespace torlu::platform {
namespace {

// The output of a call that succeeded, copied and wiped; a success without an output buffer
// counts as a failure.
std::expected<std::string, SealError> take_output(BOOL done, DATA_BLOB& out) {
    if (!done || out.pbData == nullptr) {
        // The error text is read at once, before any other call can replace the thread's last
        // error.
        return std::unexpected(SealError(last_os_error_text()));
    }
    std::string result(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // The system's copy is wiped before it is freed, so plaintext does not remain in freed memory.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return result;
}

// The API takes a non-const pointer, but it does not write to the input blob.
DATA_BLOB blob_of(std::string_view bytes) {
    return DATA_BLOB{static_cast<DWORD>(bytes.size()),
                     reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

}  // namespace

std::expected<std::string, SealError> DpapiSealer::seal(std::string_view plain) {
    DATA_BLOB in = blob_of(plain);
    DATA_BLOB out{0, nullptr};
    const BOOL done =
        CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    return take_output(done, out);
}

std::expected<std::string, SealError> DpapiSealer::unseal(std::string_view sealed) {
    DATA_BLOB in = blob_of(sealed);
    DATA_BLOB out{0, nullptr};
    // Going through unprotect_ lets a test substitute its own failures for the system call.
    const BOOL done =
        unprotect_(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    return take_output(done, out);
}

}  // namespace torlu::platform
