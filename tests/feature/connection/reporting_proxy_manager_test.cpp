/*
 * Checks that a proxy manager wrapped around the platform's one turns its failures into messages
 * for the user and still throws them to the caller. The recording platform manager is told how to
 * fail, and the messenger, reached through a global key, collects the texts. Whether a failure was
 * already told is remembered between calls, so the order of set and clean calls matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "feature/connection/reporting_proxy_manager.h"
#include "platform/fake/recording_proxy_manager.h"
#include "support/event_loop.h"
#include "support/recording_messenger.h"

namespace {

class ReportingProxyManagerTest : public ::testing::Test {
protected:
    ReportingProxyManagerTest() { m_key->attach(m_messenger); }
    // Detached here because the messenger is a member and is destroyed right after this body.
    ~ReportingProxyManagerTest() override { m_key->detach(m_messenger); }

    std::shared_ptr<RecordingProxyManager> m_platform = std::make_shared<RecordingProxyManager>();
    RecordingMessenger m_messenger;
    std::shared_ptr<GlobalKey<Messenger>> m_key = std::make_shared<GlobalKey<Messenger>>();
    ReportingProxyManager m_manager{m_platform, m_key};
};

// The user learns in words why the desktop does not use the connection, once while the connection
// keeps asking at every poll; the caller still gets the error.
TEST_F(ReportingProxyManagerTest, ASettingThatFailsIsToldOnceWithItsReason) {
    const struct {
        const char* name;
        bool unavailable;
        QString text;
    } cases[] = {
        {"no proxy setting", true, m_messenger.texts().desktopProxyUnavailable()},
        {"refused", false, m_messenger.texts().desktopProxyNotSet()},
    };
    for (const auto& c : cases) {
        m_messenger.shown.clear();
        // A fresh manager for each case, so that a failure told in the previous one does not
        // silence this one.
        const auto platform = std::make_shared<RecordingProxyManager>();
        ReportingProxyManager manager(platform, m_key);
        platform->setUnavailable(c.unavailable);
        // Exactly one of the two kinds of failure is on in each case.
        platform->setFailing(!c.unavailable);
        for (int poll = 0; poll < 3; ++poll) {
            EXPECT_THROW(runTask(manager.setAsSystemProxy(10811, std::nullopt)), StateError)
                << c.name;
        }
        EXPECT_EQ(m_messenger.shown, std::vector<QString>{c.text}) << c.name;

        // A stop in between: the next connection's failure is told again.
        platform->setFailing(false);
        // The clean has to succeed here, so `failing` is off. In the unavailable case that flag
        // stays set and alone makes the next setting fail, which brings the count of messages to
        // two.
        runTask(manager.cleanSystemProxy());
        platform->setFailing(!c.unavailable);
        EXPECT_THROW(runTask(manager.setAsSystemProxy(10811, std::nullopt)), StateError);
        EXPECT_EQ(m_messenger.shown, (std::vector<QString>{c.text, c.text})) << c.name;
    }
}

TEST_F(ReportingProxyManagerTest, SettingsThatCannotBePutBackAreTold) {
    runTask(m_manager.setAsSystemProxy(10811, CustomProxyManager::Credentials{"jane", "pw"}));
    EXPECT_TRUE(m_messenger.shown.empty());
    EXPECT_TRUE(m_manager.keepsDesktopSettings());
    EXPECT_EQ(m_platform->requests().back().credentials,
              (CustomProxyManager::Credentials{"jane", "pw"}));

    m_platform->setFailing(true);
    EXPECT_THROW(runTask(m_manager.cleanSystemProxy()), StateError);
    EXPECT_EQ(m_messenger.shown,
              std::vector<QString>{m_messenger.texts().desktopProxyNotRestored()});
    // After a failed clean the manager still counts the desktop's settings as kept, since they
    // were not put back.
    EXPECT_TRUE(m_manager.keepsDesktopSettings());
}

}  // namespace
