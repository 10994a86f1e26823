/*
 * Holds one X25519 private key as raw bytes and converts to and from base64 only at its edges. The
 * key comes from the constructor or from generatePrivateKey, which replaces it; extractPublicKey
 * draws one if none is held and derives the public half through OpenSSL. An empty m_privateKey
 * means no key.
 */
#include "core/utils/secret_key_generator.h"

#include <array>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "base/errors/errors.h"
#include "base/text/base64.h"

namespace {

constexpr std::size_t keySize = 32;

}  // namespace

SecretKeyGenerator::SecretKeyGenerator(std::optional<std::string_view> privateKey,
                                       RandomBytes random)
    : m_random(std::move(random)) {
    if (privateKey) {
        m_privateKey = Base64::decode(*privateKey);
    }
}

SecretKeyGenerator::~SecretKeyGenerator() {
    OPENSSL_cleanse(m_privateKey.data(), m_privateKey.size());
}

std::string SecretKeyGenerator::privateKey() const {
    return m_privateKey.empty() ? std::string() : Base64::encode(m_privateKey);
}

std::string SecretKeyGenerator::generatePrivateKey() {
    std::array<unsigned char, keySize> bytes{};
    // Drawn into a local first, so a generator that throws leaves the held key as it was.
    m_random(bytes);
    // Makes the number a multiple of 8 and fixes its highest set bit at 254: a last byte of 0xFF
    // becomes 0x7F, and 0x00 becomes 0x40.
    bytes[0] &= 248;
    bytes[31] &= 127;
    bytes[31] |= 64;
    // assign may move to a new buffer and leave the old bytes behind, so they are wiped first.
    OPENSSL_cleanse(m_privateKey.data(), m_privateKey.size());
    m_privateKey.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return privateKey();
}

std::string SecretKeyGenerator::extractPublicKey() {
    if (m_privateKey.empty()) {
        generatePrivateKey();
    }
    // A stored key's length is checked only here; the constructor and privateKey accept other
    // lengths.
    if (m_privateKey.size() != keySize) {
        throw ArgumentError("Private key must be 32 bytes long");
    }
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr,
                                     reinterpret_cast<const unsigned char*>(m_privateKey.data()),
                                     m_privateKey.size()),
        &EVP_PKEY_free);
    std::array<unsigned char, keySize> publicKey{};
    std::size_t publicKeySize = publicKey.size();
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), publicKey.data(), &publicKeySize) != 1 ||
        publicKeySize != keySize) {
        throw StateError("The key agreement failed");
    }
    return Base64::encode(
        std::string_view(reinterpret_cast<const char*>(publicKey.data()), publicKey.size()));
}
