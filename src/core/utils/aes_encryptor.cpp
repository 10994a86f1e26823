/*
 * Encrypts text into one base64 block and turns such a block back into text. Both directions keep
 * the initialisation vector in the first 16 bytes of a buffer and pass the rest through the same
 * OpenSSL key stream routine, so ciphertext and plain text have equal length. The key is held for
 * the object's lifetime and its length is checked on each call, not on construction.
 */
#include "core/utils/aes_encryptor.h"

#include <array>
#include <climits>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "base/errors/errors.h"
#include "base/text/base64.h"
#include "core/utils/utf8.h"

namespace {

constexpr std::size_t vectorSize = 16;

const EVP_CIPHER* cipherFor(std::size_t keySize) {
    switch (keySize) {
        case 16:
            return EVP_aes_128_ctr();
        case 24:
            return EVP_aes_192_ctr();
        case 32:
            return EVP_aes_256_ctr();
        default:
            throw ArgumentError("Cipher key must be 16, 24 or 32 bytes long");
    }
}

// Counter mode is its own inverse: the same call encrypts and decrypts.
void applyKeyStream(std::string_view key, const unsigned char* vector, const char* in,
                    std::size_t size, char* out) {
    const EVP_CIPHER* cipher = cipherFor(key.size());
    // EVP_EncryptUpdate takes its length as an int; a larger size would be cut by the cast below.
    if (size > static_cast<std::size_t>(INT_MAX)) {
        throw RangeError("Text too long for the cipher");
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
    int written = 0;
    int finalWritten = 0;
    if (!context ||
        EVP_EncryptInit_ex(context.get(), cipher, nullptr,
                           reinterpret_cast<const unsigned char*>(key.data()), vector) != 1 ||
        EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(out), &written,
                          reinterpret_cast<const unsigned char*>(in),
                          static_cast<int>(size)) != 1 ||
        EVP_EncryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(out) + written,
                            &finalWritten) != 1 ||
        static_cast<std::size_t>(written + finalWritten) != size) {
        throw StateError("The cipher failed");
    }
}

}  // namespace

AESEncryptor::AESEncryptor(std::string_view key, RandomBytes random)
    : m_key(key), m_random(std::move(random)) {}

AESEncryptor::~AESEncryptor() {
    // Unlike a plain memset before the memory is freed, OPENSSL_cleanse is not optimised away.
    OPENSSL_cleanse(m_key.data(), m_key.size());
}

std::string AESEncryptor::encrypt(std::string_view text) const {
    // Checked first, so that a key of the wrong length fails before random bytes are drawn.
    cipherFor(m_key.size());
    // A text of 5 bytes gives 21 bytes here and 28 characters of base64.
    std::string bytes(vectorSize + text.size(), '\0');
    auto* vector = reinterpret_cast<unsigned char*>(bytes.data());
    m_random(std::span(vector, vectorSize));
    applyKeyStream(m_key, vector, text.data(), text.size(), bytes.data() + vectorSize);
    return Base64::encode(bytes);
}

std::string AESEncryptor::decrypt(std::string_view text) const {
    cipherFor(m_key.size());
    const std::string bytes = Base64::decode(text);
    // Exactly 16 bytes are accepted: that is what encrypt makes of an empty text, and it decrypts
    // to an empty one.
    if (bytes.size() < vectorSize) {
        throw RangeError("Cipher text is shorter than its initialisation vector");
    }
    std::string plain(bytes.size() - vectorSize, '\0');
    applyKeyStream(m_key, reinterpret_cast<const unsigned char*>(bytes.data()),
                   bytes.data() + vectorSize, plain.size(), plain.data());
    return toValidUtf8(plain);
}
