#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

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

// The preference store of one run on a file that outlives it, as the application's does, and the
// desktop's settings in the key file of the test.
class DesktopRun final {
public:
    DesktopRun(const QString& folder, const DesktopKeyfile& desktop)
        : preferences(std::make_shared<SharedPreferencesRepository>(
              SharedPreferences::open(SharedPreferences::filePathIn(folder)),
              std::make_shared<FakeDataProtection>())),
          manager(preferences, desktop.backend()) {}

    std::shared_ptr<SharedPreferencesRepository> preferences;
    GnomeProxyManager manager;
};

// What the key file holds of the proxy's schemas (only the keys that are set), read at once.
using ProxyGroups = std::map<std::string, std::map<std::string, std::string>>;

ProxyGroups proxyGroups(const DesktopKeyfile& desktop) {
    QFile file(desktop.folder() + QStringLiteral("/glib-2.0/settings/keyfile"));
    ProxyGroups groups;
    if (!file.open(QIODevice::ReadOnly)) {
        return groups;
    }
    std::string group;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const std::string line = raw.trimmed().toStdString();
        if (line.starts_with('[')) {
            group = line.substr(1, line.size() - 2);
        } else if (const auto at = line.find('=');
                   group.starts_with("system/proxy") && at != std::string::npos) {
            groups[group][line.substr(0, at)] = line.substr(at + 1);
        }
    }
    return groups;
}

std::string describe(const ProxyGroups& groups) {
    std::string text;
    for (const auto& [group, values] : groups) {
        for (const auto& [key, value] : values) {
            text += group + " " + key + "=" + value + "\n";
        }
    }
    return text;
}

// Another program of the desktop: reads the key file over and over on a thread of its own and
// keeps each state it found. A second thread looks through every process's command line for a
// secret, and for programs that this process started.
class DesktopOnlooker final {
public:
    DesktopOnlooker(const DesktopKeyfile& desktop, std::string secret)
        : m_reader([this, &desktop] {
              for (int round = 0; round < 10'000'000 && !m_stop; ++round) {
                  ProxyGroups state = proxyGroups(desktop);
                  std::lock_guard lock(m_mutex);
                  m_states.insert(std::move(state));
              }
          }),
          m_watcher([this, secret = std::move(secret)] {
              const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
              for (int round = 0; round < 1'000'000 && !m_stop; ++round) {
                  const QDir proc(QStringLiteral("/proc"));
                  for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                      QFile commandLine(proc.filePath(pid + QStringLiteral("/cmdline")));
                      QFile stat(proc.filePath(pid + QStringLiteral("/stat")));
                      if (!commandLine.open(QIODevice::ReadOnly) ||
                          !stat.open(QIODevice::ReadOnly)) {
                          continue;
                      }
                      QByteArray line = commandLine.readAll().replace('\0', ' ');
                      // "pid (name) state ppid ..."
                      const QByteArray status = stat.readAll();
                      const QList<QByteArray> fields =
                          status.mid(status.lastIndexOf(')') + 2).split(' ');
                      std::lock_guard lock(m_mutex);
                      if (line.contains(QByteArray::fromStdString(secret))) {
                          m_withSecret.insert(line.toStdString());
                      }
                      if (fields.size() > 1 && fields[1] == self) {
                          m_children.insert(line.toStdString());
                      }
                  }
              }
          }) {}
    ~DesktopOnlooker() { stop(); }

    void stop() {
        m_stop = true;
        if (m_reader.joinable()) {
            m_reader.join();
        }
        if (m_watcher.joinable()) {
            m_watcher.join();
        }
    }
    // After stop().
    const std::set<ProxyGroups>& states() const { return m_states; }
    const std::set<std::string>& commandLinesWithSecret() const { return m_withSecret; }
    const std::set<std::string>& children() const { return m_children; }

private:
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    std::set<ProxyGroups> m_states;
    std::set<std::string> m_withSecret;
    std::set<std::string> m_children;
    std::thread m_reader;
    std::thread m_watcher;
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
        const ProxyGroups stored = proxyGroups(desktop);
        DesktopRun run(support.path(), desktop);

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
        // A key the user never set is not set now either, so later defaults reach it.
        EXPECT_EQ(proxyGroups(desktop), stored) << c.name;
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
        DesktopRun killed(m_support.path(), m_desktop);
        runTask(killed.manager.setAsSystemProxy(10811, std::nullopt));
    }
    ASSERT_EQ(desktopValue(http, "host"), "'127.0.0.1'");
    QFile file(SharedPreferences::filePathIn(m_support.path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_TRUE(stored.contains("kept_desktop_proxy"));
    EXPECT_FALSE(stored.contains("corporate-secret"));
    EXPECT_FALSE(stored.contains("proxy.corp.example"));

    DesktopRun next(m_support.path(), m_desktop);
    ASSERT_TRUE(next.manager.keepsDesktopSettings());
    runTask(next.manager.cleanSystemProxy());
    EXPECT_EQ(DesktopKeyfile::proxyListing(), before);
    EXPECT_FALSE(DesktopRun(m_support.path(), m_desktop).manager.keepsDesktopSettings());
}

// GNOME keeps a user name and password for the HTTP proxy only: with credentials the HTTPS entry
// stays empty, so that HTTPS goes through the HTTP entry with them. Quotes and backslashes reach
// the desktop as typed.
TEST_F(GnomeProxyManagerTest, CredentialsGoIntoTheDesktopsHttpProxy) {
    DesktopRun run(m_support.path(), m_desktop);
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
    DesktopRun run(m_support.path(), m_desktop);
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

// Other programs read the desktop's proxy at any moment: while the manager connects with the
// credentials of the shared local proxy, switches to another port and disconnects, they meet the
// user's settings or the whole of ours, never a mix. No program is started for it, so the
// password is on no command line.
TEST_F(GnomeProxyManagerTest, OtherProgramsNeverMeetAHalfWrittenProxyNorItsPassword) {
    setDesktop({{root, "mode", "'manual'"},
                {root, "ignore-hosts", "['localhost', '*.corp.example']"},
                {http, "host", "'proxy.corp.example'"},
                {http, "port", "3128"},
                {https, "host", "'secure.corp.example'"},
                {https, "port", "3129"}});
    const ProxyGroups before = proxyGroups(m_desktop);
    const std::string password = "lan-" + QUuid::createUuid().toString(QUuid::Id128).toStdString();
    const CustomProxyManager::Credentials credentials{"lan-user", password};
    DesktopRun run(m_support.path(), m_desktop);
    std::set<ProxyGroups> whole{before};
    DesktopOnlooker onlooker(m_desktop, password);
    for (int round = 0; round < 5; ++round) {
        runTask(run.manager.setAsSystemProxy(10811, credentials));
        whole.insert(proxyGroups(m_desktop));
        runTask(run.manager.setAsSystemProxy(20811, credentials));
        whole.insert(proxyGroups(m_desktop));
        runTask(run.manager.cleanSystemProxy());
        EXPECT_EQ(proxyGroups(m_desktop), before) << round;
    }
    onlooker.stop();
    EXPECT_EQ(whole.size(), 3u);
    for (const ProxyGroups& state : onlooker.states()) {
        EXPECT_TRUE(whole.contains(state)) << describe(state);
    }
    EXPECT_TRUE(onlooker.children().empty()) << *onlooker.children().begin();
    EXPECT_TRUE(onlooker.commandLinesWithSecret().empty())
        << *onlooker.commandLinesWithSecret().begin();
}

TEST_F(GnomeProxyManagerTest, RequestsTakeEffectInTheOrderTheyWereMade) {
    setDesktop({{root, "mode", "'auto'"}});
    DesktopRun run(m_support.path(), m_desktop);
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
    GnomeProxyManager manager(
        std::make_shared<SharedPreferencesRepository>(
            SharedPreferences::open(SharedPreferences::filePathIn(m_support.path())), protection),
        m_desktop.backend());
    EXPECT_THROW(runTask(manager.setAsSystemProxy(10811, std::nullopt)), StateError);
    EXPECT_EQ(DesktopKeyfile::proxyListing(), before);
    EXPECT_FALSE(manager.keepsDesktopSettings());
}

TEST_F(GnomeProxyManagerTest, WithoutADesktopProxySettingItLogsOnceAndSaysSo) {
    LogCapture log;
    DesktopRun run(m_support.path(), m_desktop);
    GnomeProxyManager manager(run.preferences, m_desktop.backend(),
                              "org.gnome.system.no-such-proxy-schema");
    EXPECT_THROW(runTask(manager.setAsSystemProxy(10811, std::nullopt)), DesktopProxyUnavailable);
    EXPECT_THROW(runTask(manager.setAsSystemProxy(10811, std::nullopt)), DesktopProxyUnavailable);
    EXPECT_NO_THROW(runTask(manager.cleanSystemProxy()));
    EXPECT_FALSE(manager.keepsDesktopSettings());
    EXPECT_EQ(log.matching(LogLevel::Info, "no proxy setting").size(), 1u);
}

}  // namespace
