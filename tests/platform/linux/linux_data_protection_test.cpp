/*
 * Checks that secrets sealed with a key kept in a file can be opened again only with that same
 * key. The first sealing creates the key file, and a later object on the same path reads it back,
 * so a second object in a test stands for a restart or another process. Data that does not open
 * gives FormatError, while a key file that cannot be used gives StateError. The last test goes
 * through the preference store and the platform's default key path instead of the fixture's.
 */
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "base/errors/errors.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/utils/secure_random.h"
#include "platform/linux/linux_data_protection.h"
#include "platform/platform_factory.h"
#include "support/file_mode.h"

namespace {

class LinuxDataProtectionTest : public ::testing::Test {
protected:
    // The folders in the path do not exist at first; sealing has to create them. A different name
    // gives a separate key, which is how a test gets a second user.
    QString keyFile(const char* name = "config/skarnelio/key") const {
        return QDir(m_folder.path()).filePath(QString::fromUtf8(name));
    }

    QTemporaryDir m_folder;
};

TEST_F(LinuxDataProtectionTest, SealsWithAKeyOnlyTheUserCanReadAndOpensAfterARestart) {
    std::string sealed;
    {
        LinuxDataProtection protection(keyFile());
        sealed = protection.protect("the proxy password");
        EXPECT_EQ(sealed.find("proxy"), std::string::npos);
        // Sealing the same text twice gives different bytes, so sealed values cannot be compared
        // to find out whether their texts are equal.
        EXPECT_NE(protection.protect("the proxy password"), sealed);
        EXPECT_EQ(protection.unprotect(sealed), "the proxy password");
        EXPECT_EQ(protection.unprotect(protection.protect("")), "");
    }
    EXPECT_EQ(modeOf(keyFile()), 0600);
    EXPECT_EQ(modeOf(QFileInfo(keyFile()).absolutePath()), 0700);
    EXPECT_EQ(QFileInfo(keyFile()).size(), 32);
    // Only the key itself is left in its folder.
    EXPECT_EQ(
        QDir(QFileInfo(keyFile()).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // This object has not sealed anything, so the key it opens with can only come from the file.
    LinuxDataProtection restarted(keyFile());
    EXPECT_EQ(restarted.unprotect(sealed), "the proxy password");
}

TEST_F(LinuxDataProtectionTest, ChangedOrForeignDataDoesNotOpen) {
    LinuxDataProtection protection(keyFile());
    const std::string sealed = protection.protect("token");
    // One bit is flipped at the start, at byte 12 and in the last byte, so a change is noticed
    // wherever it falls among these.
    for (std::size_t i : {std::size_t{0}, std::size_t{12}, sealed.size() - 1}) {
        std::string changed = sealed;
        changed[i] = static_cast<char>(changed[i] ^ 1);
        EXPECT_THROW(protection.unprotect(changed), FormatError) << i;
    }
    EXPECT_THROW(protection.unprotect(sealed.substr(0, 27)), FormatError);
    EXPECT_THROW(protection.unprotect("token"), FormatError);
    // The data is intact here and only the key differs, yet the error is the same as for changed
    // data; a caller cannot tell the two apart.
    LinuxDataProtection otherUser(keyFile("other/key"));
    EXPECT_THROW(otherUser.unprotect(sealed), FormatError);
}

TEST_F(LinuxDataProtectionTest, ADamagedKeyIsAnErrorAndIsNotReplaced) {
    // QFile does not create missing folders, so the key's folder is made before the damaged key is
    // written.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(keyFile()).absolutePath()));
    QFile file(keyFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("short");
    file.close();
    LinuxDataProtection protection(keyFile());
    EXPECT_THROW(protection.protect("x"), StateError);
    // StateError rather than FormatError shows that the key is at fault and not the data passed
    // in.
    EXPECT_THROW(protection.unprotect(std::string(40, 'x')), StateError);
    // Still the 5 bytes of "short": a fresh key written over a damaged one would hide the damage.
    EXPECT_EQ(QFileInfo(keyFile()).size(), 5);
}

TEST_F(LinuxDataProtectionTest, AKeyStoredByAnotherProcessFirstIsTheOneUsed) {
    LinuxDataProtection other(keyFile());
    bool raced = false;
    // The other process stores its key while this one is making its own.
    LinuxDataProtection protection(keyFile(), [&](std::span<unsigned char> out) {
        // std::exchange returns the old value, so only the first request for random bytes lets the
        // other process in; later requests just fill the buffer.
        if (!std::exchange(raced, true)) {
            other.protect("first");
        }
        secureRandomBytes(out);
    });
    const std::string sealed = protection.protect("shared");
    EXPECT_TRUE(raced);
    // Opening in both directions proves that the two objects share one key, and that the late one
    // dropped the key it was making.
    EXPECT_EQ(other.unprotect(sealed), "shared");
    EXPECT_EQ(protection.unprotect(other.protect("back")), "back");
}

TEST_F(LinuxDataProtectionTest, TheStoresSecretsStayUnreadableInTheFileAcrossARestart) {
    const QString prefsFile = SharedPreferences::filePathIn(m_folder.path());
    {
        SharedPreferencesRepository prefs(SharedPreferences::open(prefsFile),
                                          PlatformFactory::createDataProtection());
        prefs.setSecretText("password", "correct horse");
        prefs.setUserPrivateKey("cHOvufX2PQ5xFVd=");
    }
    QFile file(prefsFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("correct horse"));
    EXPECT_FALSE(text.contains("cHOvufX2PQ5xFVd="));

    SharedPreferencesRepository restarted(SharedPreferences::open(prefsFile),
                                          PlatformFactory::createDataProtection());
    EXPECT_EQ(restarted.getSecretText("password"), "correct horse");
    EXPECT_EQ(restarted.getUserPrivateKey(), "cHOvufX2PQ5xFVd=");
    // The key went under the test's own configuration folder.
    EXPECT_TRUE(QFileInfo::exists(LinuxDataProtection::defaultKeyFilePath()));
}

}  // namespace
