#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_repository.h"
#include "platform/fake/fake_data_protection.h"
#include "platform/linux/gnome_proxy_manager.h"
#include "support/desktop_keyfile.h"
#include "support/event_loop.h"
#include "support/log_capture.h"

namespace {

struct DesktopValue {
    const char* schema;
    const char* key;
    const char* value;
};

void setDesktop(const std::vector<DesktopValue>& values) {
    for (const DesktopValue& v : values) {
        ASSERT_TRUE(DesktopKeyfile::set(QString::fromLatin1(v.schema), QString::fromLatin1(v.key),
                                        QString::fromUtf8(v.value)))
            << v.key << " = " << v.value;
    }
}

std::string desktopValue(const char* schema, const char* key) {
    return DesktopKeyfile::get(QString::fromLatin1(schema), QString::fromLatin1(key));
}

// The preference store of one run on a file that outlives it, as the application's does.
class DesktopRun final {
public:
    explicit DesktopRun(const QString& folder)
        : preferences(std::make_shared<SharedPreferencesRepository>(
              SharedPreferences::open(SharedPreferences::filePathIn(folder)),
              std::make_shared<FakeDataProtection>())),
          manager(preferences) {}

    std::shared_ptr<SharedPreferencesRepository> preferences;
    GnomeProxyManager manager;
};

class GnomeProxyManagerTest : public ::testing::Test {
protected:
    DesktopKeyfile m_desktop;
    QTemporaryDir m_support;
};

const char* const root = "org.gnome.system.proxy";
const char* const http = "org.gnome.system.proxy.http";
const char* const https = "org.gnome.system.proxy.https";
const char* const socks = "org.gnome.system.proxy.socks";
const char* const ftp = "org.gnome.system.proxy.ftp";

// The user's own settings before the first connect, each put back exactly after a connect, a
// switch to another server (another port) and a disconnect.
TEST_F(GnomeProxyManagerTest, TheDesktopsOwnSettingsComeBackExactlyAfterAConnection) {
    const struct {
        const char* name;
        std::vector<DesktopValue> before;
    } cases[] = {
        {"untouched defaults", {}},
        {"automatic with a PAC address",
         {{root, "mode", "'auto'"},
          {root, "autoconfig-url", "'http://wpad.corp.example/proxy.pac'"},
          {root, "ignore-hosts", "['localhost', '*.corp.example']"}}},
        {"manual corporate proxies with a password",
         {{root, "mode", "'manual'"},
          {root, "use-same-proxy", "false"},
          {http, "host", "'proxy.corp.example'"},
          {http, "port", "3128"},
          {http, "use-authentication", "true"},
          {http, "authentication-user", "'jane'"},
          {http, "authentication-password", "'it\\'s s3cret'"},
          {https, "host", "'secure.corp.example'"},
          {https, "port", "3129"},
          {socks, "host", "'socks.corp.example'"},
          {socks, "port", "1080"},
          {ftp, "host", "'ftp.corp.example'"},
          {ftp, "port", "2121"}}},
        {"no proxy, with an old PAC address left",
         {{root, "autoconfig-url", "'http://old/x.pac'"}}},
    };
    for (const auto& c : cases) {
        DesktopKeyfile desktop;
        QTemporaryDir support;
        setDesktop(c.before);
        const std::string before = DesktopKeyfile::proxyListing();
        DesktopRun run(support.path());

        // Clearing with nothing kept leaves the user's settings alone.
        runTask(run.manager.cleanSystemProxy());
        EXPECT_EQ(DesktopKeyfile::proxyListing(), before) << c.name;
        EXPECT_FALSE(run.manager.keepsDesktopSettings()) << c.name;

        runTask(run.manager.setAsSystemProxy(10811, std::nullopt));
        EXPECT_TRUE(run.manager.keepsDesktopSettings()) << c.name;
        const std::string kept = run.preferences->getKeptDesktopProxy().value_or("");
        EXPECT_EQ(desktopValue(root, "mode"), "'manual'") << c.name;
        EXPECT_EQ(desktopValue(root, "use-same-proxy"), "true") << c.name;
        for (const char* schema : {http, https}) {
            EXPECT_EQ(desktopValue(schema, "host"), "'127.0.0.1'") << c.name << " " << schema;
            EXPECT_EQ(desktopValue(schema, "port"), "10811") << c.name << " " << schema;
        }
        // Nothing of the user's proxies is used beside the local one.
        EXPECT_EQ(desktopValue(http, "use-authentication"), "false") << c.name;
        EXPECT_EQ(desktopValue(socks, "host"), "''") << c.name;
        EXPECT_EQ(desktopValue(ftp, "host"), "''") << c.name;

        // Another server: the desktop follows the new port, the kept copy stays the user's.
        runTask(run.manager.setAsSystemProxy(20811, std::nullopt));
        EXPECT_EQ(desktopValue(http, "port"), "20811") << c.name;
        EXPECT_EQ(run.preferences->getKeptDesktopProxy(), kept) << c.name;

        runTask(run.manager.cleanSystemProxy());
        EXPECT_EQ(DesktopKeyfile::proxyListing(), before) << c.name;
        EXPECT_FALSE(run.manager.keepsDesktopSettings()) << c.name;
    }
}

// A run killed while connected leaves the kept copy in its preference file; the next run, with a
// store read from that file, puts the user's settings back. The copy is sealed: the file does not
// hold the user's proxy password.
TEST_F(GnomeProxyManagerTest, TheKeptSettingsOutliveTheRunThatKeptThem) {
    setDesktop({{root, "mode", "'manual'"},
                {http, "host", "'proxy.corp.example'"},
                {http, "port", "3128"},
                {http, "use-authentication", "true"},
                {http, "authentication-user", "'jane'"},
                {http, "authentication-password", "'corporate-secret'"}});
    const std::string before = DesktopKeyfile::proxyListing();
    {
        DesktopRun killed(m_support.path());
        runTask(killed.manager.setAsSystemProxy(10811, std::nullopt));
    }
    ASSERT_EQ(desktopValue(http, "host"), "'127.0.0.1'");
    QFile file(SharedPreferences::filePathIn(m_support.path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_TRUE(stored.contains("kept_desktop_proxy"));
    EXPECT_FALSE(stored.contains("corporate-secret"));
    EXPECT_FALSE(stored.contains("proxy.corp.example"));

    DesktopRun next(m_support.path());
    ASSERT_TRUE(next.manager.keepsDesktopSettings());
    runTask(next.manager.cleanSystemProxy());
    EXPECT_EQ(DesktopKeyfile::proxyListing(), before);
    EXPECT_FALSE(DesktopRun(m_support.path()).manager.keepsDesktopSettings());
}

// GNOME keeps a user name and password for the HTTP proxy only: with credentials the HTTPS entry
// stays empty, so that HTTPS goes through the HTTP entry with them. Quotes and backslashes reach
// the desktop as typed.
TEST_F(GnomeProxyManagerTest, CredentialsGoIntoTheDesktopsHttpProxy) {
    DesktopRun run(m_support.path());
    const CustomProxyManager::Credentials credentials{"o'neil", "pa\\ss'word"};
    runTask(run.manager.setAsSystemProxy(10811, credentials));
    EXPECT_EQ(desktopValue(http, "host"), "'127.0.0.1'");
    EXPECT_EQ(desktopValue(http, "port"), "10811");
    EXPECT_EQ(desktopValue(http, "use-authentication"), "true");
    EXPECT_EQ(desktopValue(http, "authentication-user"), "\"o'neil\"");
    EXPECT_EQ(desktopValue(http, "authentication-password"), "\"pa\\\\ss'word\"");
    EXPECT_EQ(desktopValue(https, "host"), "''");
    EXPECT_EQ(desktopValue(root, "use-same-proxy"), "true");

    // Without them again (the setting changed between connections) nothing of them stays.
    runTask(run.manager.setAsSystemProxy(10811, std::nullopt));
    EXPECT_EQ(desktopValue(http, "use-authentication"), "false");
    EXPECT_EQ(desktopValue(http, "authentication-password"), "''");
    EXPECT_EQ(desktopValue(https, "host"), "'127.0.0.1'");
}

// An earlier version that was killed while connected left the desktop pointed at the local proxy
// and kept nothing. Nobody but the local proxy can listen on its port, so that is no setting of
// the user's: the disconnect leaves no proxy instead of a dead one.
TEST_F(GnomeProxyManagerTest, ALocalProxyLeftWithoutAKeptCopyIsNotTakenForTheUsers) {
    setDesktop(
        {{root, "mode", "'manual'"}, {http, "host", "'127.0.0.1'"}, {http, "port", "10811"}});
    DesktopRun run(m_support.path());
    runTask(run.manager.setAsSystemProxy(10811, std::nullopt));
    runTask(run.manager.cleanSystemProxy());
    EXPECT_EQ(desktopValue(root, "mode"), "'none'");

    // The same setting on another port may be the user's own proxy; it comes back.
    setDesktop({{root, "mode", "'manual'"}, {http, "port", "3128"}});
    runTask(run.manager.setAsSystemProxy(10811, std::nullopt));
    runTask(run.manager.cleanSystemProxy());
    EXPECT_EQ(desktopValue(root, "mode"), "'manual'");
    EXPECT_EQ(desktopValue(http, "port"), "3128");
}

TEST_F(GnomeProxyManagerTest, RequestsTakeEffectInTheOrderTheyWereMade) {
    setDesktop({{root, "mode", "'auto'"}});
    DesktopRun run(m_support.path());
    auto set = run.manager.setAsSystemProxy(10811, std::nullopt);
    auto clean = run.manager.cleanSystemProxy();
    runTask(std::move(set));
    runTask(std::move(clean));
    EXPECT_EQ(desktopValue(root, "mode"), "'auto'");
}

// Without the data protection the user's settings cannot be kept safely: the desktop is not
// touched, and the caller learns why.
TEST_F(GnomeProxyManagerTest, SettingsThatCannotBeKeptAreNotChanged) {
    setDesktop({{root, "mode", "'auto'"}});
    const std::string before = DesktopKeyfile::proxyListing();
    auto protection = std::make_shared<FakeDataProtection>();
    protection->setAvailable(false);
    GnomeProxyManager manager(std::make_shared<SharedPreferencesRepository>(
        SharedPreferences::open(SharedPreferences::filePathIn(m_support.path())), protection));
    EXPECT_THROW(runTask(manager.setAsSystemProxy(10811, std::nullopt)), StateError);
    EXPECT_EQ(DesktopKeyfile::proxyListing(), before);
    EXPECT_FALSE(manager.keepsDesktopSettings());
}

TEST_F(GnomeProxyManagerTest, WithoutADesktopProxySettingItLogsOnceAndSaysSo) {
    const struct {
        const char* name;
        QString program;
    } cases[] = {
        {"no program", QStringLiteral("skarnelio-no-such-settings-program")},
        {"no proxy schema", QStringLiteral("/bin/false")},
    };
    for (const auto& c : cases) {
        LogCapture log;
        DesktopRun run(m_support.path());
        GnomeProxyManager manager(run.preferences, c.program);
        EXPECT_THROW(runTask(manager.setAsSystemProxy(10811, std::nullopt)),
                     DesktopProxyUnavailable)
            << c.name;
        EXPECT_THROW(runTask(manager.setAsSystemProxy(10811, std::nullopt)),
                     DesktopProxyUnavailable)
            << c.name;
        EXPECT_NO_THROW(runTask(manager.cleanSystemProxy())) << c.name;
        EXPECT_FALSE(manager.keepsDesktopSettings()) << c.name;
        EXPECT_EQ(log.matching(LogLevel::Info, "no proxy setting").size(), 1u) << c.name;
    }
}

}  // namespace
