/*
 * Computes the SHA-256 digest of the given bytes with OpenSSL's one-shot SHA256 call.
 */
#include <openssl/sha.h>

#include "platform/sha256.h"

namespace torlu::platform {

Sha256Digest sha256(std::string_view bytes) {
    Sha256Digest digest{};
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
    return digest;
}

}  // namespace torlu::platform
