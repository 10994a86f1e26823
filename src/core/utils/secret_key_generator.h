#pragma once

// The user's WireGuard key pair: a clamped random X25519 private key and its public key, both as
// standard padded base64 (44 characters).

#include <optional>
#include <string>
#include <string_view>

#include <QtGlobal>

#include "core/utils/secure_random.h"

class SecretKeyGenerator final {
public:
    // `privateKey`: base64 of a stored key, decoded at once; FormatError when it is no base64.
    explicit SecretKeyGenerator(std::optional<std::string_view> privateKey = std::nullopt,
                                RandomBytes random = secureRandomBytes);
    ~SecretKeyGenerator();

    // The held key as base64; "" when there is none.
    std::string privateKey() const;
    // Draws 32 bytes, clamps them as X25519 wants (byte 0 AND 248, byte 31 AND 127 then OR 64),
    // keeps them and gives their base64.
    std::string generatePrivateKey();
    // The X25519 public key of the held key (made first when there is none). ArgumentError when a
    // stored key given to the constructor is not 32 bytes long.
    std::string extractPublicKey();

private:
    Q_DISABLE_COPY_MOVE(SecretKeyGenerator)

    std::string m_privateKey;
    RandomBytes m_random;
};
