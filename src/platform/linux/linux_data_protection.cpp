/*
 * Seals and opens texts with AES-256-GCM under one key per key file. protect and unprotect both
 * get the key through key(), which loads or creates it on first use and then keeps it in memory
 * until the destructor wipes it. The sealed text carries its own nonce and tag, so opening it
 * needs nothing else but the key. Failures of the key file or the cipher are StateError, while
 * data that cannot be opened is FormatError.
 */
#include "platform/linux/linux_data_protection.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <span>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "base/errors/errors.h"
#include "base/text/utf16.h"
#include "core/utils/private_files.h"
#include "platform/linux/standard_application_folders.h"

namespace {

constexpr std::size_t keySize = 32;
// The default nonce length of GCM in OpenSSL, which is why no call sets it on the context.
constexpr std::size_t nonceSize = 12;
constexpr std::size_t tagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext() {
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context) {
        throw StateError("The cipher could not be set up");
    }
    return context;
}

const unsigned char* bytesOf(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* bytesOf(std::string& text) {
    return reinterpret_cast<unsigned char*>(text.data());
}

std::string readKeyFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw StateError("Cannot read the data-protection key: " + toStdString(file.errorString()));
    }
    // Asking for one byte too many reveals a file that is too long: 40 bytes in the file give 33
    // here, 31 give 31, and both are refused.
    QByteArray bytes = file.read(keySize + 1);
    if (static_cast<std::size_t>(bytes.size()) != keySize) {
        throw StateError("The data-protection key file is damaged");
    }
    std::string key(bytes.constData(), keySize);
    OPENSSL_cleanse(bytes.data(), static_cast<std::size_t>(bytes.size()));
    return key;
}

}  // namespace

LinuxDataProtection::LinuxDataProtection(QString keyFilePath, RandomBytes random)
    : m_keyFilePath(std::move(keyFilePath)), m_random(std::move(random)) {}

LinuxDataProtection::~LinuxDataProtection() {
    if (m_key) {
        OPENSSL_cleanse(m_key->data(), m_key->size());
    }
}

QString LinuxDataProtection::defaultKeyFilePath() {
    return QDir(StandardApplicationFolders::configurationFolder())
        .filePath(QStringLiteral("data-protection.key"));
}

// When loading throws, m_key stays empty and the next call tries again. Once set it is not
// replaced, so the returned reference holds as long as this object.
const std::string& LinuxDataProtection::key() {
    if (!m_key) {
        m_key = loadOrCreateKey();
    }
    return *m_key;
}

std::string LinuxDataProtection::loadOrCreateKey() const {
    // The configuration folder is made private also when an earlier run left it wider.
    const QString folder = QFileInfo(m_keyFilePath).absolutePath();
    PrivateFiles::makeFolder(folder);
    if (QFileInfo::exists(m_keyFilePath)) {
        return readKeyFile(m_keyFilePath);
    }
    // The new key is written in full to a private temporary file and then linked under its name:
    // linking never replaces a file, so when another process made a key meanwhile, that one wins
    // and is read instead.
    QTemporaryFile temporary(folder + QStringLiteral("/.data-protection-XXXXXX"));
    // The temporary file lies in the key's own folder because a hard link cannot cross file
    // systems.
    std::string key(keySize, '\0');
    m_random(std::span(bytesOf(key), keySize));
    // The order matters: flush empties Qt's buffer into the file, and fsync then brings it to the
    // disk before the key gets its name. Otherwise a crash could leave an incomplete file under
    // that name, which readKeyFile would refuse at every later start.
    const bool written = temporary.open() &&
                         temporary.write(key.data(), keySize) == static_cast<qint64>(keySize) &&
                         temporary.flush() && ::fsync(temporary.handle()) == 0;
    if (!written) {
        OPENSSL_cleanse(key.data(), key.size());
        throw StateError("Cannot write the data-protection key: " +
                         toStdString(temporary.errorString()));
    }
    // On success the file has two names. QTemporaryFile removes the temporary one when it goes,
    // and the key remains under the other.
    if (::link(QFile::encodeName(temporary.fileName()).constData(),
               QFile::encodeName(m_keyFilePath).constData()) != 0) {
        // Saved at once, because later calls may overwrite errno.
        const int error = errno;
        OPENSSL_cleanse(key.data(), key.size());
        if (error == EEXIST) {
            return readKeyFile(m_keyFilePath);
        }
        throw StateError("Cannot store the data-protection key: " +
                         std::string(std::strerror(error)));
    }
    return key;
}

std::string LinuxDataProtection::protect(std::string_view plain) {
    // OpenSSL takes lengths as int, so a longer text would not survive the cast below.
    if (plain.size() > static_cast<std::size_t>(INT_MAX)) {
        throw RangeError("Text too long to protect");
    }
    const std::string& aesKey = key();
    // For a text of 5 bytes this is 33 bytes: the nonce at 0 to 11, the ciphertext at 12 to 16 and
    // the tag at 17 to 32.
    std::string sealed(nonceSize + plain.size() + tagSize, '\0');
    unsigned char* nonce = bytesOf(sealed);
    // Each call draws a new nonce, so equal texts seal differently. Repeating a nonce under the
    // same key would break GCM's secrecy and its protection against changes.
    m_random(std::span(nonce, nonceSize));
    unsigned char* cipherText = nonce + nonceSize;
    CipherContext context = newContext();
    int written = 0;
    int finalWritten = 0;
    // The tag can be fetched only after the final step. GCM adds no padding, so the ciphertext
    // must be as long as the text.
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytesOf(aesKey), nonce) !=
            1 ||
        EVP_EncryptUpdate(context.get(), cipherText, &written, bytesOf(plain),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), cipherText + written, &finalWritten) != 1 ||
        static_cast<std::size_t>(written + finalWritten) != plain.size() ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tagSize),
                            cipherText + plain.size()) != 1) {
        throw StateError("The cipher failed");
    }
    return sealed;
}

std::string LinuxDataProtection::unprotect(std::string_view sealed) {
    // Exactly 28 bytes is allowed: that is a sealed empty text.
    if (sealed.size() < nonceSize + tagSize) {
        throw FormatError("The protected data is too short");
    }
    // Creates a key file too when there is none; data sealed under an earlier key then fails the
    // tag check below.
    const std::string& aesKey = key();
    const std::size_t size = sealed.size() - nonceSize - tagSize;
    const unsigned char* nonce = bytesOf(sealed);
    const unsigned char* cipherText = nonce + nonceSize;
    // The tag is handed over through a non-const pointer, though OpenSSL only reads it.
    std::string tag(sealed.substr(nonceSize + size));
    std::string plain(size, '\0');
    CipherContext context = newContext();
    int written = 0;
    int finalWritten = 0;
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytesOf(aesKey), nonce) !=
            1 ||
        EVP_DecryptUpdate(context.get(), bytesOf(plain), &written, cipherText,
                          static_cast<int>(size)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tagSize),
                            bytesOf(tag)) != 1) {
        throw StateError("The cipher failed");
    }
    // The final step compares the tag. Until it succeeds the decrypted bytes are unverified, so on
    // failure they are wiped and not returned.
    if (EVP_DecryptFinal_ex(context.get(), bytesOf(plain) + written, &finalWritten) != 1) {
        OPENSSL_cleanse(plain.data(), plain.size());
        throw FormatError("The protected data was changed or sealed for another user");
    }
    return plain;
}
