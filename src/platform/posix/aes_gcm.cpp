/*
 * Seals and opens text with AES-256-GCM through OpenSSL's EVP calls, into one buffer laid out as
 * version byte, nonce, cipher text and tag. Sealing draws the nonce from the given random source
 * straight into the buffer and encrypts into the space after it. Opening splits the same layout
 * and checks the tag only in the final step.
 */
#include "platform/posix/aes_gcm.h"

#include <openssl/evp.h>

#include <memory>

namespace torlu::platform {
namespace {

constexpr unsigned char kVersion = 1;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

const unsigned char* bytes_of(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* bytes_of(std::string& text, std::size_t offset) {
    return reinterpret_cast<unsigned char*>(text.data()) + offset;
}

}  // namespace

std::expected<std::string, std::string> aes_gcm_seal(const SealingKey& key, std::string_view plain,
                                                     RandomSource& random) {
    // The whole result is sized up front; a 5-byte text gives 1 + 12 + 5 + 16 = 34 bytes.
    std::string sealed(1 + kNonceSize + plain.size() + kTagSize, '\0');
    sealed[0] = static_cast<char>(kVersion);
    if (auto drawn = random.fill({bytes_of(sealed, 1), kNonceSize}); !drawn) {
        return std::unexpected("no random nonce: " + drawn.error());
    }
    Cipher cipher(EVP_CIPHER_CTX_new());
    int length = 0;
    // The chain stops at the first failing step, and Cipher frees the context in every case. The
    // first update, with no output, feeds the version byte as additional authenticated data. GCM's
    // default 12-byte IV length matches kNonceSize, so no length is set.
    const bool sealed_ok =
        cipher &&
        EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key.data(),
                           bytes_of(sealed, 1)) == 1 &&
        EVP_EncryptUpdate(cipher.get(), nullptr, &length, bytes_of(sealed, 0), 1) == 1 &&
        EVP_EncryptUpdate(cipher.get(), bytes_of(sealed, 1 + kNonceSize), &length, bytes_of(plain),
                          static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(cipher.get(), bytes_of(sealed, 1 + kNonceSize) + length, &length) ==
            1 &&
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                            bytes_of(sealed, sealed.size() - kTagSize)) == 1;
    if (!sealed_ok) {
        return std::unexpected("AES-256-GCM encryption failed");
    }
    return sealed;
}

std::expected<std::string, std::string> aes_gcm_unseal(const SealingKey& key,
                                                       std::string_view sealed) {
    // The shortest acceptable input is 29 bytes, the sealing of an empty text.
    if (sealed.size() < 1 + kNonceSize + kTagSize ||
        static_cast<unsigned char>(sealed[0]) != kVersion) {
        return std::unexpected("not sealed bytes of a known version");
    }
    const std::string_view nonce = sealed.substr(1, kNonceSize);
    const std::string_view body =
        sealed.substr(1 + kNonceSize, sealed.size() - 1 - kNonceSize - kTagSize);
    // Copied because the tag-setting call takes a writable pointer.
    std::string tag(sealed.substr(sealed.size() - kTagSize));
    std::string plain(body.size(), '\0');
    Cipher cipher(EVP_CIPHER_CTX_new());
    int length = 0;
    const bool opened =
        cipher &&
        EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes_of(nonce)) ==
            1 &&
        EVP_DecryptUpdate(cipher.get(), nullptr, &length, bytes_of(sealed), 1) == 1 &&
        EVP_DecryptUpdate(cipher.get(), bytes_of(plain, 0), &length, bytes_of(body),
                          static_cast<int>(body.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(cipher.get(), bytes_of(plain, 0) + length, &length) == 1;
    if (!opened) {
        return std::unexpected("the sealed bytes do not open with this key");
    }
    return plain;
}

}  // namespace torlu::platform
