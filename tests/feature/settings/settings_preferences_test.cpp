/*
 * Checks how the settings state maps to the preference file, in both directions and byte for byte
 * against a saved sample. One path reads and writes the whole state, the other gets or sets a
 * single field through its key and default. The fixture writes a file and reopens the store, so
 * that what is read comes from the file's text. The remaining tests cover refused values and keys
 * that hold the wrong kind of JSON value.
 */
#include "feature/settings/settings_preferences.h"

#include <gtest/gtest.h>

#include <functional>

#include <QFile>
#include <QTemporaryDir>

#include "base/errors/errors.h"
#include "feature/settings/settings_test_bed.h"
#include "support/test_paths.h"

namespace {

using Field = SettingsPreferences::Field;
using List = SettingsState::TextList;

// Every stored field away from its default; saved_settings.json holds what the first version
// stored for it.
SettingsState editedSettings() {
    // Designated initializers have to follow the order in which the fields are declared, so a new
    // one goes in at its declared place. The values also try edge cases: an empty name in the
    // middle of appList, an empty domestic server and a negative connection count.
    return SettingsState({
        .serverIp = "0.0.0.0",
        .socksProxyPort = "1080",
        .ipv6 = true,
        .udpForwarding = true,
        .udpGateway = "10.0.0.1:7300",
        .authUsernamePassword = true,
        .username = "proxy-user",
        .password = "hunter2",
        .route = "de",
        .remoteDnsServer = "8.8.8.8",
        .remoteDnsPort = "5353",
        .domesticDnsServer = "",
        .connectOnBoot = true,
        .perAppProxy = true,
        .bypassMode = true,
        .sniffing = false,
        .httpProxyPort = "8118",
        .allowConnectionsFromLAN = true,
        .allowInsecure = true,
        .domainStrategy = DomainStrategy::asIS,
        .routingProxyRule = true,
        .predefinedRules = PredefinedRules::bypassingLAN,
        .adsBlocker = true,
        .localDNS = true,
        .fakeDNS = true,
        .localDnsPort = "5300",
        .fastestServersAutomatically = false,
        .automaticallySwitchToAvailableVPN = false,
        .appList = List{"firefox", "", "curl"},
        .language = "fa",
        .socketTimeout = 3,
        .httpGetTimeout = 4,
        .httpSiteCheckerTimeout = 6,
        .httpDownloadTimeout = 9,
        .minimumIterationForSpeedTester = 5,
        .maximumIterationForSpeedTester = 40,
        .autoUpdateSubscriptionInterval = 60,
        .deleteVPNsFromSubscriptionWithoutSpeed = false,
        .mux = true,
        .muxTcpConnection = 16,
        .muxXudpConnection = -1,
        .muxQuicTunnel = QUICMuxTunnel::skip,
        .tlsFragment = true,
        .tlsFragmentPackets = "1-3",
        .tlsFragmentSize = "100-200",
        .tlsFragmentSleep = "10-20",
        .mode = ConnectionMode::proxy,
    });
}

// A file that cannot be opened is recorded as a failure and gives empty text, because ASSERT
// cannot be used in a function that returns a string.
std::string savedSettings() {
    QFile file(testDataPath(u"/settings/saved_settings.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}

class SettingsPreferencesTest : public ::testing::Test, public SettingsTestBed {
protected:
    // A state read before this call is out of date: the store is reopened on the new text.
    void writeFile(const std::string& text) {
        QFile file(SharedPreferences::filePathIn(m_folder.path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        file.close();
        restartPreferences();
    }
};

// Whether `written` holds every member of `original` byte for byte and in its order: a setting
// added later writes its key after them.
bool keepsMembersOf(const std::string& written, const std::string& original) {
    // The closing brace is cut off, and the next character must end the last member. For an
    // original of {"a":1}, both {"a":1} and {"a":1,"b":2} pass, but {"a":12} does not. The size is
    // compared before the character is read, which keeps the index in range.
    const std::string members = original.substr(0, original.rfind('}'));
    return written.starts_with(members) && written.size() > members.size() &&
           (written[members.size()] == ',' || written[members.size()] == '}');
}

TEST_F(SettingsPreferencesTest, AFileOfTheFirstVersionReadsAndWritesBackByteForByte) {
    // Beside the settings, a key of the application's own and a member of someone else's.
    const std::string existing =
        R"({"other.key":[1],"skarnelio.current_vpn_id":"42",)" + savedSettings().substr(1);
    // The sample's opening brace was dropped so its members could follow the two foreign ones in a
    // single object.
    writeFile(existing);
    const SettingsState read = SettingsPreferences::read(*m_preferences);
    EXPECT_EQ(read, editedSettings());
    // Writing over an existing file must leave the foreign members and the place of each key
    // alone, which the byte comparison below would otherwise show.
    SettingsPreferences::write(read, *m_preferences);
    EXPECT_TRUE(keepsMembersOf(preferenceFile(), existing)) << preferenceFile();
    // Reopened so that the second read comes from what was written to the file and not from values
    // held in memory.
    restartPreferences();
    EXPECT_EQ(SettingsPreferences::read(*m_preferences), read);

    // Into an empty store, every key in the order of the first version.
    QTemporaryDir fresh;
    // A store of its own in another folder: the keys already in the fixture's file would hide the
    // order in which write creates them.
    auto store = SharedPreferences::open(SharedPreferences::filePathIn(fresh.path()));
    SharedPreferencesRepository preferences(store, m_protection);
    SettingsPreferences::write(editedSettings(), preferences);
    QFile file(SharedPreferences::filePathIn(fresh.path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string written = file.readAll().toStdString();
    EXPECT_TRUE(keepsMembersOf(written, savedSettings())) << written;
}

TEST_F(SettingsPreferencesTest, OneSettingAloneTakesItsDefaultAndItsKey) {
    // Nothing is stored yet, so these are the defaults. Ports come back as text although the file
    // holds them as numbers.
    EXPECT_EQ(SettingsPreferences::get<Field::socksProxyPort>(*m_preferences), "10810");
    EXPECT_EQ(SettingsPreferences::get<Field::remoteDnsPort>(*m_preferences), "53");
    EXPECT_TRUE(SettingsPreferences::get<Field::fastestServersAutomatically>(*m_preferences));
    EXPECT_EQ(SettingsPreferences::get<Field::autoUpdateSubscriptionInterval>(*m_preferences),
              1440);
    EXPECT_EQ(SettingsPreferences::get<Field::udpGateway>(*m_preferences), "127.0.0.1:7300");
    EXPECT_EQ(SettingsPreferences::get<Field::password>(*m_preferences), std::nullopt);
    // The test environment runs under the C locale.
    EXPECT_EQ(SettingsPreferences::get<Field::language>(*m_preferences), "en");

    // The expected file lists the keys in the order of these three calls. "08118" is stored as the
    // number 8118, and an empty list becomes an empty text, not a missing key.
    SettingsPreferences::set<Field::fastestServersAutomatically>(*m_preferences, false);
    SettingsPreferences::set<Field::httpProxyPort>(*m_preferences, "08118");
    SettingsPreferences::set<Field::appList>(*m_preferences, List{});
    EXPECT_EQ(preferenceFile(),
              R"({"skarnelio.fastest_servers_automatically":false,"skarnelio.httpport":8118,)"
              R"("skarnelio.applist":""})");
    EXPECT_FALSE(SettingsPreferences::get<Field::fastestServersAutomatically>(*m_preferences));
    EXPECT_EQ(SettingsPreferences::get<Field::httpProxyPort>(*m_preferences), "8118");
    EXPECT_EQ(SettingsPreferences::get<Field::appList>(*m_preferences), List{});

    // The port is checked before the write, so a refused one leaves no key behind. The store is
    // asked for the key without the prefix that it has in the file.
    EXPECT_THROW(SettingsPreferences::set<Field::socksProxyPort>(*m_preferences, "0"), FormatError);
    EXPECT_FALSE(m_store->containsKey("port"));
}

TEST_F(SettingsPreferencesTest, AKeyHoldingAnotherKindIsATypeErrorNamingIt) {
    // A wrong kind is treated more strictly than an unknown name, which falls back to a default:
    // text where a port number belongs, a number for a switch and a switch for the mode all throw.
    // The last case goes through the full read, the others through a single get.
    const struct {
        const char* file;
        const char* key;
        std::function<void(const SharedPreferencesRepository&)> read;
    } cases[] = {
        {R"({"skarnelio.port": "10810"})", "port",
         [](const auto& p) { SettingsPreferences::get<Field::socksProxyPort>(p); }},
        {R"({"skarnelio.mux": 1})", "mux",
         [](const auto& p) { SettingsPreferences::get<Field::mux>(p); }},
        {R"({"skarnelio.connection_mode": true})", "connection_mode",
         [](const auto& p) { SettingsPreferences::read(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        writeFile(c.file);
        try {
            c.read(*m_preferences);
            ADD_FAILURE() << "read";
        } catch (const TypeError& error) {
            // The message has to contain the key, so that the faulty entry can be found in the
            // file; the rest of its wording is free.
            EXPECT_NE(std::string(error.what()).find(c.key), std::string::npos) << error.what();
        }
    }
}

}  // namespace
