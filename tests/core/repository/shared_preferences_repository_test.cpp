/*
 * Runs the typed settings facade against a real JSON file in a temporary folder, with a fake in
 * place of the platform's data protection. A test sets values through the facade and checks them
 * from two sides: what the facade reads back, and what the file's text or parsed JSON holds.
 * Reopening the store over the same file stands for the next run of the program. Secrets pass
 * through the protection on their way to the file, so their tests also switch it off or plant text
 * that it cannot open.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "base/errors/errors.h"
#include "core/model/date_time.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/repository/shared_preferences_repository.h"
#include "platform/fake/fake_data_protection.h"
#include "support/log_capture.h"

namespace {

using Repository = SharedPreferencesRepository;

class SharedPreferencesRepositoryTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so restart() finds the folder and the
    // protection ready.
    SharedPreferencesRepositoryTest() { restart(); }

    // The store picks the file's name. RemoversReportAFailedWrite spells that name out, so it has
    // to change along with it.
    QString path() const { return SharedPreferences::filePathIn(m_folder.path()); }

    // A new store and facade over the same file, as the next run opens them.
    void restart() {
        m_store = SharedPreferences::open(path());
        // The protection is the same object as before, so a secret sealed before the restart can
        // still be opened after it.
        m_repository = std::make_unique<Repository>(m_store, m_protection);
    }

    // Replaces the file's text and reopens the store, so that later reads start from this text. A
    // failed ASSERT_TRUE leaves only this helper; the calling test goes on.
    void writeFile(const QByteArray& text) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // QFile buffers its output, so it is closed before the store reads the file.
        file.close();
        restart();
    }

    std::string fileText() const {
        QFile file(path());
        // An ASSERT needs a function that returns void. If the file cannot be opened, the test is
        // marked as failed and the text is empty.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll().toStdString();
    }

    Json fileJson() const { return Json::parse(fileText()); }

    Repository& prefs() { return *m_repository; }

    // Declared first and so destroyed last: the folder goes only after the fixture's facade and
    // store.
    QTemporaryDir m_folder;
    std::shared_ptr<FakeDataProtection> m_protection = std::make_shared<FakeDataProtection>();
    std::shared_ptr<SharedPreferences> m_store;
    std::unique_ptr<Repository> m_repository;
};

// The getters made for one flag answer false and the address list is empty, while the other
// getters give nullopt, which a caller can tell from a stored false, zero or empty text.
TEST_F(SharedPreferencesRepositoryTest, AnEmptyStoreGivesTheDefaults) {
    const std::pair<const char*, std::function<bool(const Repository&)>> flags[] = {
        {"rated", [](const Repository& r) { return !r.isAppRated(); }},
        {"debug", [](const Repository& r) { return !r.isDebugViewMode(); }},
        {"tutorial", [](const Repository& r) { return !r.isShowcaseTutorialShown(1); }},
    };
    for (const auto& [name, holds] : flags) {
        EXPECT_TRUE(holds(prefs())) << name;
    }
    EXPECT_TRUE(prefs().getBypassResolvedIps().empty());

    EXPECT_EQ(prefs().getText("server"), std::nullopt);
    EXPECT_EQ(prefs().getFlag("sniffing"), std::nullopt);
    EXPECT_EQ(prefs().getInteger("mux_tcp_connection"), std::nullopt);
    EXPECT_EQ(prefs().getSecretText("password"), std::nullopt);
    EXPECT_EQ(prefs().getLastGeoipDownloadTime(), std::nullopt);
    EXPECT_EQ(prefs().getMyLocationInfo(), std::nullopt);
    EXPECT_EQ(prefs().getInstallationDate(), std::nullopt);
}

TEST_F(SharedPreferencesRepositoryTest, ValuesAreStoredInTheirOwnKinds) {
    prefs().setInteger("port", 8080);
    prefs().setFlag("sniffing", false);
    prefs().setText("region", "");
    prefs().setText("domainStrategy", "asIS");
    // The version becomes part of the key, so 2.1.1 has no date below. The number does not fit in
    // 32 bits and must come back unshortened.
    prefs().debugSetUpdateInstallationDate("2.1.0", 1'700'000'000'000);
    EXPECT_EQ(fileJson(), Json::parse(R"({"skarnelio.port": 8080, "skarnelio.sniffing": false,
        "skarnelio.region": "", "skarnelio.domainStrategy": "asIS",
        "skarnelio.installationDate_2.1.0": 1700000000000})"));
    restart();
    EXPECT_EQ(prefs().getInteger("port"), 8080);
    // An empty optional does not equal false, so this tells a stored false from an absent flag.
    EXPECT_EQ(prefs().getFlag("sniffing"), false);
    EXPECT_EQ(prefs().getText("region"), "");
    EXPECT_EQ(prefs().getUpdateInstallationDate("2.1.0"), 1'700'000'000'000);
    EXPECT_EQ(prefs().getUpdateInstallationDate("2.1.1"), std::nullopt);
}

TEST_F(SharedPreferencesRepositoryTest, AValueOfAnotherKindIsATypeError) {
    // Neither value is converted: the text "10810" is no integer and the number 1 is no flag. A
    // mismatch throws rather than reading as absent.
    writeFile(R"({"skarnelio.port": "10810", "skarnelio.mux": 1})");
    EXPECT_THROW(prefs().getInteger("port"), TypeError);
    EXPECT_THROW(prefs().getFlag("mux"), TypeError);
}

TEST_F(SharedPreferencesRepositoryTest, TutorialOneHasAKeyOfItsOwnEveryOtherNumberSharesOne) {
    prefs().setShowcaseTutorialShown(2);
    EXPECT_FALSE(prefs().isShowcaseTutorialShown(1));
    EXPECT_TRUE(prefs().isShowcaseTutorialShown(2));
    EXPECT_TRUE(prefs().isShowcaseTutorialShown(7));
    // Clearing stores false under the shared key instead of removing it, so clearing 7 also resets
    // 2.
    prefs().clearShowcaseTutorialShown(7);
    EXPECT_FALSE(prefs().isShowcaseTutorialShown(2));
    EXPECT_EQ(fileJson()["skarnelio.is_showcase_second_tutorial"], false);
}

TEST_F(SharedPreferencesRepositoryTest, TheResolvedAddressesAreJoinedAndSplit) {
    using List = std::vector<std::string>;
    // Only the comma separates addresses; the slash of a range and the colons of an IPv6 address
    // must survive.
    const List addresses = {"10.0.0.0/8", "2001:db8::1"};
    prefs().setBypassResolvedIps(addresses);
    EXPECT_EQ(fileJson()["skarnelio.bypassResolvedIps"], "10.0.0.0/8,2001:db8::1");
    EXPECT_EQ(prefs().getBypassResolvedIps(), addresses);
    // An empty text holds no address, not one empty address.
    prefs().setBypassResolvedIps({});
    EXPECT_EQ(fileJson()["skarnelio.bypassResolvedIps"], "");
    EXPECT_TRUE(prefs().getBypassResolvedIps().empty());
}

TEST_F(SharedPreferencesRepositoryTest, TheAccountIsWrittenAndClearedTogether) {
    prefs().setAuthSession({.email = "a@example.org",
                            .accessToken = "access",
                            .refreshToken = "refresh",
                            .username = "alice",
                            .country = "de",
                            .avatarUrl = "https://example.org/a.png"});
    prefs().setText("username", "proxy-user");
    // Fields left out of a session mean no change: only the e-mail is replaced, and the five
    // others keep their first values.
    prefs().setAuthSession({.email = "b@example.org"});
    EXPECT_EQ(prefs().getAuthEmail(), "b@example.org");
    EXPECT_EQ(prefs().getAuthAccessToken(), "access");
    EXPECT_EQ(prefs().getAuthRefreshToken(), "refresh");
    EXPECT_EQ(prefs().getAuthUsername(), "alice");
    EXPECT_EQ(prefs().getAuthCountry(), "de");
    EXPECT_EQ(prefs().getAuthAvatarUrl(), "https://example.org/a.png");

    EXPECT_TRUE(prefs().clearAuthSession());
    EXPECT_EQ(prefs().getAuthEmail(), std::nullopt);
    EXPECT_EQ(prefs().getAuthAccessToken(), std::nullopt);
    EXPECT_EQ(prefs().getAuthUsername(), std::nullopt);
    EXPECT_EQ(prefs().getAuthAvatarUrl(), std::nullopt);
    // The local proxy's user name is a setting, not part of the account.
    EXPECT_EQ(prefs().getText("username"), "proxy-user");
    // Comparing the whole file also covers the refresh token and the country, which have no check
    // of their own after the clearing.
    EXPECT_EQ(fileJson(), Json::parse(R"({"skarnelio.username": "proxy-user"})"));
}

TEST_F(SharedPreferencesRepositoryTest, ClearRemovesEveryKeyAlsoTheInstallationDate) {
    // Clearing goes by the key's prefix: the date is removed although the facade never wrote it,
    // and "other.key" stays.
    writeFile(R"({"skarnelio.installation_date_timestamp": 1700000000000, "other.key": 1})");
    EXPECT_EQ(prefs().getInstallationDate(), 1'700'000'000'000);
    prefs().setFlag("mux", true);
    EXPECT_TRUE(prefs().clear());
    EXPECT_EQ(prefs().getInstallationDate(), std::nullopt);
    EXPECT_EQ(prefs().getFlag("mux"), std::nullopt);
    EXPECT_EQ(fileJson(), Json::parse(R"({"other.key": 1})"));
}

TEST_F(SharedPreferencesRepositoryTest, RemoversReportAFailedWrite) {
    prefs().setLastNotificationId(123456);
    prefs().setLastVPNConnectionDate(1'700'000'000'000);
    // This removal still succeeds; the file is then deleted so that a folder can take its name.
    EXPECT_TRUE(prefs().removeLastNotificationId());
    QFile::remove(path());
    // A folder where the file belongs: no write can succeed.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("shared_preferences.json")));
    LogCapture logs;
    EXPECT_FALSE(prefs().removeLastVPNConnectionDate());
    // The result reports on the file alone: in memory the date is gone even though the write
    // failed.
    EXPECT_EQ(prefs().getLastVPNConnectionDate(), std::nullopt);
    EXPECT_EQ(logs.matching(LogLevel::Warning).size(), 1u);
}

TEST_F(SharedPreferencesRepositoryTest, DatesAndTheLocationAreReadBackOrFailClearly) {
    // The last six digits are microseconds and return as the fraction .123456, so rounding to
    // milliseconds would show.
    const DateTime time = DateTime::fromMicrosecondsSinceEpoch(1'700'000'000'123'456);
    prefs().setLastGeoipDownloadTime(time);
    EXPECT_EQ(fileJson()["skarnelio.last_geoip_download_time"], "2023-11-14T22:13:20.123456Z");
    EXPECT_EQ(prefs().getLastGeoipDownloadTime(), time);

    prefs().setMyLocationInfo(R"({"country": "Germany", "countryCode": "DE"})");
    EXPECT_EQ(prefs().getMyLocationInfo(),
              Json::parse(R"({"country": "Germany", "countryCode": "DE"})"));

    // The location is JSON text inside a string member. "[1]" parses but is an array where an
    // object is needed, hence a TypeError, while "yesterday" does not parse as a time at all.
    writeFile(R"({"skarnelio.last_geoip_download_time": "yesterday",
        "skarnelio.my_location_info": "[1]"})");
    EXPECT_THROW(prefs().getLastGeoipDownloadTime(), FormatError);
    EXPECT_THROW(prefs().getMyLocationInfo(), TypeError);
}

// One secret with its way in and out, so that a single test body serves both the general and the
// dedicated accessors. The key labels the case and makes its plain text distinct.
struct SecretCase {
    const char* key;
    std::function<void(Repository&, std::string_view)> set;
    std::function<std::optional<std::string>(const Repository&)> get;
};

// A secret is covered by the test below only if it has a row here.
const SecretCase secretCases[] = {
    {"password", [](Repository& r, std::string_view v) { r.setSecretText("password", v); },
     [](const Repository& r) { return r.getSecretText("password"); }},
    {"user_private_key", &Repository::setUserPrivateKey, &Repository::getUserPrivateKey},
    {"auth_access_token",
     [](Repository& r, std::string_view v) {
         r.setAuthSession({.email = "a@example.org", .accessToken = std::string(v)});
     },
     &Repository::getAuthAccessToken},
    {"auth_refresh_token",
     [](Repository& r, std::string_view v) {
         r.setAuthSession({.email = "a@example.org", .refreshToken = std::string(v)});
     },
     &Repository::getAuthRefreshToken},
};

TEST_F(SharedPreferencesRepositoryTest, SecretsNeverReachTheFileInTheClear) {
    for (const SecretCase& secret : secretCases) {
        SCOPED_TRACE(secret.key);
        // JSON writes these characters unescaped, so a search of the raw text would find the
        // secret if it were stored as it is.
        const std::string plain = std::string("s3cret-of-") + secret.key;
        secret.set(prefs(), plain);
        EXPECT_EQ(fileText().find(plain), std::string::npos);
        EXPECT_EQ(secret.get(prefs()), plain);
        // The store keeps values in memory, so only a read after reopening proves that the sealed
        // form in the file can be opened.
        restart();
        EXPECT_EQ(secret.get(prefs()), plain);
    }
}

TEST_F(SharedPreferencesRepositoryTest, APlainSecretOfAnOlderVersionIsReadAsItIsAndSealedWhenSet) {
    // Neither value carries the sealing mark, so both are taken literally; the empty key reads as
    // an empty text, not as absent.
    writeFile(R"({"skarnelio.password": "hunter2", "skarnelio.user_private_key": ""})");
    EXPECT_EQ(prefs().getSecretText("password"), "hunter2");
    EXPECT_EQ(prefs().getUserPrivateKey(), "");
    prefs().setSecretText("password", "hunter3");
    // The shared stem covers both values: the old plain text must be gone and the new one must not
    // appear.
    EXPECT_EQ(fileText().find("hunter"), std::string::npos);
    EXPECT_EQ(prefs().getSecretText("password"), "hunter3");
}

// The caller sees the same nullopt as for a secret never set; the warning is the only sign of the
// difference.
TEST_F(SharedPreferencesRepositoryTest, ASealedSecretThatCannotBeOpenedReadsAsAbsent) {
    // Sealed for someone else ("hunter2" in base64), and a mark followed by no base64 at all.
    writeFile(R"({"skarnelio.password": "sealed:v1:aHVudGVyMg==",
        "skarnelio.auth_access_token": "sealed:v1:not base64!"})");
    LogCapture logs;
    EXPECT_EQ(prefs().getSecretText("password"), std::nullopt);
    EXPECT_EQ(prefs().getAuthAccessToken(), std::nullopt);
    const auto warnings = logs.matching(LogLevel::Warning);
    // One warning for each secret, in the order of the reads, so the first must name the password.
    ASSERT_EQ(warnings.size(), 2u) << logs.dump();
    EXPECT_NE(warnings[0].message.find("password"), std::string::npos);
    EXPECT_EQ(logs.dump().find("hunter"), std::string::npos);
    EXPECT_EQ(logs.dump().find("aHVudGVyMg"), std::string::npos);
}

TEST_F(SharedPreferencesRepositoryTest, WithoutTheProtectionASecretIsRefusedAndTheOldOneStays) {
    prefs().setUserPrivateKey("old-key");
    m_protection->setAvailable(false);
    // The setter throws instead of falling back to plain text, and it does so before the stored
    // value changes.
    EXPECT_THROW(prefs().setUserPrivateKey("new-key"), StateError);
    // Reading the old key means opening its sealed form, so the protection has to be back first.
    m_protection->setAvailable(true);
    EXPECT_EQ(prefs().getUserPrivateKey(), "old-key");
    EXPECT_EQ(fileText().find("new-key"), std::string::npos);
}

TEST_F(SharedPreferencesRepositoryTest, TheProvidersBuildOneFacadeOverTheStoreOfStartUp) {
    // With no store supplied, the facade's provider fails rather than making up a default.
    ProviderContainer unset;
    EXPECT_THROW(unset.read(sharedPreferencesRepositoryProvider), UnimplementedError);

    ProviderContainer container;
    container.overrideWithValue(sharedPreferencesProvider, m_store);
    // The type is spelled out because m_protection points to the derived fake.
    container.overrideWithValue<DataProtection>(dataProtectionProvider, m_protection);
    const auto repository = container.read(sharedPreferencesRepositoryProvider);
    EXPECT_EQ(repository, container.read(sharedPreferencesRepositoryProvider));
    repository->setSecretText("password", "through-the-provider");
    // The fixture's own facade shares the store and the protection with the container, so it sees
    // and can open this secret.
    EXPECT_EQ(prefs().getSecretText("password"), "through-the-provider");
}

}  // namespace
