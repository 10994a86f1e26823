#pragma once

// The system's text cipher: AES in counter mode (the full 16-byte block counts as one big-endian
// number), no padding, no authentication. Its cipher text form is the standard padded base64 of
// the 16-byte initialisation vector followed by the ciphertext. Own links, the downloaded server
// list and its entries use it, each with its own key from the build settings.
//
// Every encrypt call draws a fresh vector: reusing one would reuse the key stream, and two
// ciphertexts XORed would give the two plain texts XORed.

#include <string>
#include <string_view>

#include <QtGlobal>

#include "core/utils/secure_random.h"

class AESEncryptor final {
public:
    // The key's bytes are the AES key; 16, 24 or 32 bytes, else encrypt and decrypt fail with an
    // ArgumentError. `random` supplies the initialisation vectors.
    explicit AESEncryptor(std::string_view key, RandomBytes random = secureRandomBytes);
    ~AESEncryptor();

    std::string encrypt(std::string_view text) const;
    // The vector comes from the text. FormatError when it is no base64, RangeError when it holds
    // fewer than 16 bytes. A wrong key is not detected: malformed UTF-8 of the garbled result
    // becomes U+FFFD, and the caller's next step (reading JSON) fails.
    std::string decrypt(std::string_view text) const;

private:
    Q_DISABLE_COPY_MOVE(AESEncryptor)

    std::string m_key;
    RandomBytes m_random;
};
