#include <windows.h>
#include <bcrypt.h>

#include <cstdlib>

#include "platform/sha256.h"

namespace torlu::platform {
namespace {

struct Provider {
    BCRYPT_ALG_HANDLE handle = nullptr;
    Provider() {
        if (BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0) {
            handle = nullptr;
        }
    }
    ~Provider() {
        if (handle != nullptr) {
            BCryptCloseAlgorithmProvider(handle, 0);
        }
    }
};

}  // namespace

// The SHA-256 provider is part of every Windows; without it nothing of the program's
// cryptography could work, so its absence ends the program.
Sha256Digest sha256(std::string_view bytes) {
    static const Provider provider;
    Sha256Digest digest{};
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (provider.handle == nullptr ||
        BCryptCreateHash(provider.handle, &hash, nullptr, 0, nullptr, 0, 0) < 0) {
        std::abort();
    }
    const bool done =
        BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                       static_cast<ULONG>(bytes.size()), 0) >= 0 &&
        BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0) >= 0;
    BCryptDestroyHash(hash);
    if (!done) {
        std::abort();
    }
    return digest;
}

}  // namespace torlu::platform
