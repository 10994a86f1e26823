#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QString>
#include <QtGlobal>

#include "core/repository/data_protection.h"
#include "core/utils/secure_random.h"

// Data protection for a Linux user without a session keyring (a headless machine has none):
// AES-256-GCM with a random key kept in a file that only the user may read. Anyone who can read
// the user's files can read the key, so this guards the secrets against copies of the preference
// file and backups of it, not against the user's own account; a keyring would do more.
//
// The key file is made on first use (a 0600 file in a folder made 0700) and never replaced: a
// damaged key file is an error, because a new key could not open what the old one sealed. Two
// processes that start at once agree on one key. Sealed form: the 12-byte nonce, the ciphertext,
// the 16-byte tag.
class LinuxDataProtection final : public DataProtection {
public:
    explicit LinuxDataProtection(QString keyFilePath, RandomBytes random = secureRandomBytes);
    ~LinuxDataProtection() override;
    Q_DISABLE_COPY_MOVE(LinuxDataProtection)

    // The key file under the user's configuration folder.
    static QString defaultKeyFilePath();

    std::string protect(std::string_view plain) override;
    std::string unprotect(std::string_view sealed) override;

private:
    const std::string& key();
    std::string loadOrCreateKey() const;

    QString m_keyFilePath;
    RandomBytes m_random;
    std::optional<std::string> m_key;
};
